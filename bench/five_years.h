// five_years.h: the five years of orders the sales benchmarks share:
// `demo-data --days 1825 --orders-per-day 100` (182,500 orders, about 1.8
// million lines), made once into a cache directory and kept; a run that did
// not finish is made again (the marker file is written last).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace benchdata {

inline constexpr int kFiveYearsDays = 1825;
inline constexpr int kFiveYearsOrdersPerDay = 100;

[[noreturn]] inline void die(const char* bench, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", bench, what.c_str());
  std::exit(1);
}

// Makes the five years in `data` with `demoData` unless they are there.
// Returns the seconds making them took now, or a negative number when they
// were there.
inline double ensureFiveYears(const std::filesystem::path& data, const char* demoData, const char* bench) {
  const std::filesystem::path done = data / "made-by-order-entry-bench";
  if (std::filesystem::exists(done)) return -1;
  std::filesystem::create_directories(data);
  std::printf("making five years of orders in %s (demo-data --days %d --orders-per-day %d) ...\n", data.c_str(),
              kFiveYearsDays, kFiveYearsOrdersPerDay);
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  const std::string days = std::to_string(kFiveYearsDays), perDay = std::to_string(kFiveYearsOrdersPerDay);
  const pid_t child = ::fork();
  if (child < 0) die(bench, "cannot start demo-data");
  if (child == 0) {
    ::execl(demoData, "demo-data", data.c_str(), "--days", days.c_str(), "--orders-per-day", perDay.c_str(), "--force",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    die(bench, std::string("demo-data failed (") + demoData + ")");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::ofstream(done) << seconds << "\n";
  return seconds;
}

}  // namespace benchdata
