// legacy_tones.h: the library's tones under their exported names; they go
// through dbtool::toneSink() (tone_sink.h).
#pragma once

// One tone: note 1..92 (54 = 440 Hz) for `ticks` eighteenths of a second.
void SOUND1(int note, int ticks);
// Signal tones: kind 1 a short high tone, kind 2 a falling four-tone signal.
void y4Beep(int kind);
// One step (1..24) of the library's tune.
void song(int step);
// Plays steps 1 to 30 of the tune over and over; returns only if the tone
// sink throws.
void sbee();
// A fixed eight-tone melody.
void note_song();
