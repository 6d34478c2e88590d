// tone_sink.h: where the library's tones go. A tone is a frequency in whole
// hertz and a length in milliseconds; a sink plays it and returns when it has
// ended (tones block the calling thread for their length). The default sink
// rings the terminal bell when standard error is a terminal and waits out
// the tone's length; there is no other sound output. Tests install a sink
// that records the tones.
#pragma once

namespace dbtool {

class ToneSink {
 public:
  virtual ~ToneSink() = default;
  virtual void play(int frequencyHz, int milliseconds) = 0;
};

// The installed sink (the default one until a program installs its own;
// null returns to the default). The library does not own it.
ToneSink& toneSink();
void setToneSink(ToneSink* sink);

// Equal-tempered frequency of note n (1..92; note 54 is 440 Hz), rounded to
// two decimals; 0 outside that range.
double noteFrequency(int note);
// Plays note n for `ticks` eighteenths of a second through the sink (the
// whole-hertz part of the frequency, ticks * 1000 / 18 ms); nothing for a
// note outside 1..92.
void playNote(int note, int ticks);

}  // namespace dbtool
