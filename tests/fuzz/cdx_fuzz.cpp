// cdx_fuzz.cpp: libFuzzer entry point for the CDX reader. The input bytes are
// written to a temporary file, opened as an index (exclusive or shared by the
// input's size), and every tag is checked (tag directory and pages), walked
// both ways, sought (by key, by entry, by fraction), its keys taken as text
// or as numbers, and changed. Whatever the bytes, this must end without a
// crash, an out-of-bounds access or an endless loop; errors are expected.
// Built by `cmake -DSUITE_FUZZ=ON` with clang (target cdx_fuzz); the seed
// corpus (tests/fuzz/corpus/cdx) is replayed by the cdx_fuzz_corpus test.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "cdx/compound_index.h"
#include "io/file.h"

namespace {

// Generous bounds so a damaged file cannot keep one input busy for long.
constexpr int kMaxSteps = 100000;
constexpr int kMaxTags = 8;

void walk(engine::cdx::TagCursor& cursor, bool forward) {
  bool on = false;
  if (!(forward ? cursor.first(&on) : cursor.last(&on)).ok()) return;
  for (int steps = 0; on && steps < kMaxSteps; ++steps) {
    if (!(forward ? cursor.next(&on) : cursor.prev(&on)).ok()) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char path[] = "/tmp/cdx-fuzz-XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  ::close(fd);
  {
    auto file = engine::io::File::open(path, engine::io::OpenMode::CreateTruncate);
    if (!file.ok() || !file->writeAt(0, data, size).ok()) {
      ::unlink(path);
      return 0;
    }
  }
  {
    engine::cdx::OpenOptions options;
    options.exclusive = size % 2 == 0;
    options.cacheBytes = 64 * 1024;
    auto opened = engine::cdx::CompoundIndex::open(path, options);
    if (opened.ok()) {
      engine::cdx::CompoundIndex& index = **opened;
      const int tags = static_cast<int>(index.tags().size());
      for (int tag = 0; tag < tags && tag < kMaxTags; ++tag) {
        // Keys as numbers for every second tag (the pad byte changes).
        (void)index.setCharacterKey(tag, (tag + size) % 2 == 0);
        if (!index.beginRead().ok()) continue;
        engine::cdx::TagCheckReport report;
        (void)index.check(tag, nullptr, &report);
        auto cursor = index.cursor(tag);
        walk(*cursor, true);
        walk(*cursor, false);
        const std::string key(index.tags()[tag].definition.keyLength, 'A');
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.data());
        engine::SeekOutcome outcome;
        (void)cursor->seek(bytes, key.size(), &outcome);
        bool exact = false;
        (void)cursor->seekEntry(bytes, 7, &exact, &outcome);
        double fraction = 0;
        (void)cursor->fractionOf(bytes, 7, &fraction);
        bool positioned = false;
        (void)cursor->seekFraction(0.5, &positioned);
        index.endRead();
        if (!index.beginWrite().ok()) continue;
        for (std::uint32_t r = 1; r <= 20; ++r) {
          (void)index.insert(tag, bytes, r);
          (void)index.remove(tag, bytes, r / 2);
        }
        (void)index.endWrite();
        if (!index.beginRead().ok()) continue;
        walk(*cursor, true);
        index.endRead();
      }
      (void)index.flush(false);
    }
  }
  ::unlink(path);
  return 0;
}
