// tones.cpp: the tone sink and the fixed tunes (tone_sink.h,
// legacy_tones.h).
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "dbtool/legacy_tones.h"
#include "dbtool/tone_sink.h"

namespace dbtool {

namespace {

// Ignores the frequency: it rings the terminal bell only when stderr is a terminal, but always
// sleeps the full duration, so a tune keeps its timing.
class BellSink : public ToneSink {
 public:
  void play(int, int milliseconds) override {
    if (::isatty(STDERR_FILENO) == 1) {
      std::fputc('\a', stderr);
      std::fflush(stderr);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

BellSink g_bell;
ToneSink* g_sink = &g_bell;

constexpr int kLowestNote = 1;
constexpr int kHighestNote = 92;
constexpr int kConcertA = 54;  // 440 Hz
constexpr int kTicksPerSecond = 18;

}  // namespace

ToneSink& toneSink() { return *g_sink; }
// A null sink restores the bell, so toneSink() always has a sink to return.
void setToneSink(ToneSink* sink) { g_sink = sink != nullptr ? sink : &g_bell; }

double noteFrequency(int note) {
  if (note < kLowestNote || note > kHighestNote) return 0.0;
  // Equal temperament around note 54: note 66 gives 440 * 2 = 880 Hz and note 57 about 523.25; the
  // result is rounded to hundredths, and notes outside 1..92 give 0.
  const double hz = 440.0 * std::pow(2.0, (note - kConcertA) / 12.0);
  return std::round(hz * 100.0) / 100.0;
}

void playNote(int note, int ticks) {
  if (note < kLowestNote || note > kHighestNote || ticks < 0) return;
  const int hz = static_cast<int>(noteFrequency(note));
  // The frequency is truncated to whole hertz and ticks become milliseconds at 18 per second: 9
  // ticks give 500 ms, 1 tick 55 ms.
  toneSink().play(hz, ticks * 1000 / kTicksPerSecond);
}

}  // namespace dbtool

void SOUND1(int note, int ticks) { dbtool::playNote(note, ticks); }

// Kinds other than 1 and 2 play nothing.
void y4Beep(int kind) {
  if (kind == 1) {
    SOUND1(79, 1);
  } else if (kind == 2) {
    SOUND1(57, 1);
    SOUND1(52, 1);
    SOUND1(49, 1);
    SOUND1(45, 9);
  }
}

void song(int step) {
  struct Step {
    int note, ticks;
  };
  // Steps 1..24 of the tune.
  static constexpr Step kTune[24] = {
      {63, 10}, {60, 10}, {60, 20}, {61, 10}, {58, 10}, {58, 20}, {56, 10}, {58, 10},
      {60, 10}, {61, 10}, {63, 10}, {63, 10}, {63, 20}, {63, 10}, {60, 10}, {60, 20},
      {61, 10}, {58, 10}, {58, 20}, {56, 10}, {60, 10}, {63, 10}, {63, 10}, {56, 30}};
  // Steps outside 1..24 return at once, with no sound and no pause.
  if (step < 1 || step > 24) return;
  SOUND1(kTune[step - 1].note, kTune[step - 1].ticks);
}

void sbee() {
  // Never returns; steps 25..30 fall outside the tune and are skipped without delay.
  for (;;)
    for (int step = 1; step <= 30; ++step) song(step);
}

void note_song() {
  struct Tone {
    int hz, ms;
  };
  static constexpr Tone kMelody[] = {{523, 500}, {392, 500}, {440, 500}, {330, 500}, {349, 500},
                                     {330, 250}, {296, 250}, {262, 1000}, {0, 0}};
  // Plays hertz and milliseconds straight to the sink, bypassing note numbers; the {0, 0} entry
  // ends the loop.
  for (const Tone* t = kMelody; t->hz != 0; ++t) dbtool::toneSink().play(t->hz, t->ms);
}
