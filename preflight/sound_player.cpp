// sound_player.cpp: players started without a shell, the file passed by its
// absolute path (so it can never read as an option).
#include "preflight/sound_player.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <vector>

#include "preflight/process_start.h"
#include "preflight/program_search.h"

namespace preflight {

void playSoundFile(const std::string& fileName) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  std::string path = fileName;
  if (path.front() != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return;
    path = std::string(cwd) + "/" + fileName;
  }
  const std::array<std::vector<std::string>, 3> players = {{
      {"paplay"},
      {"pw-play"},
      {"aplay", "-q"},
  }};
  for (const std::vector<std::string>& player : players) {
    std::optional<std::string> program = findOnPath(player.front());
    if (!program) continue;
    std::vector<std::string> arguments = player;
    arguments.push_back(path);
    std::optional<int> status = runWithLimit(*program, arguments, kLongestSound);
    if (status && *status == 0) return;
  }
}

}  // namespace preflight
