// sound_player.h: the warning sound played before the window shows. The
// platform has no sound call of its own here, so a sound file is handed to
// the first system player that takes it: paplay (PulseAudio or PipeWire),
// pw-play (PipeWire), aplay (ALSA), each found on PATH only.
#pragma once

#include <chrono>
#include <string>

namespace preflight {

// Longest wait for a player: a player stuck on a busy or absent device must
// not keep the launcher from starting.
inline constexpr std::chrono::milliseconds kLongestSound{10000};

// Plays `fileName` from the current directory to its end. Does nothing, and
// reports nothing, when the file is missing or no player plays it; a player
// that fails hands the file to the next one.
void playSoundFile(const std::string& fileName);

}  // namespace preflight
