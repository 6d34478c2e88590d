// dbf_fuzz.cpp: libFuzzer entry point for the data-file reader. The input
// bytes are written to a temporary file and opened as a table (index and memo
// files not opened); every record is visited and every field read, converted
// and written back. Whatever the bytes, this must end without a crash or an
// out-of-bounds access; errors are expected.
// Built by `cmake -DSUITE_FUZZ=ON` with clang (target dbf_fuzz).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine/table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char path[] = "/tmp/dbf-fuzz-XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    ::unlink(path);
    return 0;
  }
  ::close(fd);
  {
    engine::Engine e;
    e.settings().autoOpen = false;
    e.settings().accessMode = size % 2 == 0 ? 1 : 0;
    if (engine::Table* t = e.open(path)) {
      const std::uint32_t count = t->recordCount();
      for (std::uint32_t r = 1; r <= count && r <= 2000; ++r) {
        if (!t->go(r).ok()) break;
        for (int f = 1; f <= t->fieldCount(); ++f) {
          engine::Field* field = t->field(f);
          std::string text = field->str();
          (void)field->asDouble();
          if (!field->isMemo()) (void)field->assign(text);
        }
        if (r % 3 == 0) t->markDeleted();
      }
      (void)t->top();
      (void)t->skip(1);
      (void)t->bottom();
      (void)t->appendBlank();
    }
  }
  ::unlink(path);
  return 0;
}
