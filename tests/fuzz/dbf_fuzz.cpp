// dbf_fuzz.cpp: libFuzzer entry point for the data-file reader. The input
// bytes are written as T.dbf in a directory of this process (beside a small
// valid T.fpt and T.dbt, so tables with memo fields open and their memo
// pointers are followed; no index is opened) and opened as a table, in shared
// or exclusive use by the input's size. Where the records end is measured
// (engine/data_file.h); every record is visited and every field read through
// each typed read (str, raw, asDouble, asLong, asBool, memo), converted into
// the next field (assignField) and written back. Whatever the bytes, this
// must end without a crash or an out-of-bounds access; errors are expected.
// Built by `cmake -DSUITE_FUZZ=ON` with clang (target dbf_fuzz); the seed
// corpus (tests/fuzz/corpus/dbf) is replayed by the dbf_fuzz_corpus test.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_file.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "io/file.h"

namespace {

constexpr std::uint32_t kMaxRecords = 2000;

const std::string& workDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/dbf-fuzz-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    return made ? std::string(made) : std::string("/tmp");
  }();
  return dir;
}

bool writeFile(const std::string& path, const void* data, std::size_t size) {
  auto file = engine::io::File::open(path, engine::io::OpenMode::CreateTruncate);
  return file.ok() && file->writeAt(0, data, size).ok();
}

// FPT: block size 64, text memo "hello" at block 8, next free block 10.
// DBT: next free block 2, "old memo" at block 1 ended by 0x1A 0x1A.
void writeMemoFiles(const std::string& stem) {
  std::vector<std::uint8_t> fpt(512 + 128, 0);
  fpt[3] = 10;
  fpt[7] = 64;
  fpt[512 + 3] = 1;
  fpt[512 + 7] = 5;
  const std::string hello = "hello";
  std::copy(hello.begin(), hello.end(), fpt.begin() + 512 + 8);
  (void)writeFile(stem + ".fpt", fpt.data(), fpt.size());
  std::vector<std::uint8_t> dbt(1024, 0);
  dbt[0] = 2;
  const std::string text = "old memo\x1A\x1A";
  std::copy(text.begin(), text.end(), dbt.begin() + 512);
  (void)writeFile(stem + ".dbt", dbt.data(), dbt.size());
}

void visitFields(engine::Table& t) {
  const int fields = t.fieldCount();
  for (int f = 1; f <= fields; ++f) {
    engine::Field* field = t.field(f);
    std::string text = field->str();
    (void)field->raw();
    (void)field->asDouble();
    (void)field->asLong();
    (void)field->asBool();
    if (field->isMemo()) {
      (void)field->memo();
      continue;
    }
    (void)field->assign(text);
    if (f > 1) (void)field->assignField(*t.field(f - 1));
    (void)field->assignDouble(field->asDouble());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string stem = workDir() + "/T";
  if (!writeFile(stem + ".dbf", data, size)) return 0;
  writeMemoFiles(stem);
  (void)engine::measureDataFile(stem + ".dbf");
  {
    engine::Engine e;
    e.settings().autoOpen = false;
    e.settings().errOpen = false;
    e.settings().lockAttempts = 1;
    e.settings().accessMode = size % 2 == 0 ? 1 : 0;
    if (engine::Table* t = e.open(stem)) {
      const std::uint32_t count = t->recordCount();
      for (std::uint32_t r = 1; r <= count && r <= kMaxRecords; ++r) {
        if (!t->go(r).ok()) break;
        visitFields(*t);
        if (r % 3 == 0) t->markDeleted();
        if (r % 5 == 0) t->recall();
      }
      (void)t->top();
      (void)t->skip(1);
      (void)t->bottom();
      (void)t->skip(-1);
      if (t->appendStart().ok()) {
        t->blank();
        visitFields(*t);
        (void)t->append();
      }
      (void)e.closeAll();
      // What was written reads back.
      if (engine::Table* again = e.open(stem)) {
        (void)again->bottom();
        visitFields(*again);
      }
    }
  }
  return 0;
}
