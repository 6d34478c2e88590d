// record_count_repair_test.cpp: the header repair past the everyday raised
// count: what it cuts from the end of a table is set aside first (and an
// earlier set-aside of the same bytes reused, as a repair killed half-way
// leaves it), nothing but a raised count is written while another program
// has the table open or in read-only mode, and a header that cannot be
// right is never recounted.
#include "dbtool/record_count_repair.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "dbtool/library_fixture.h"
#include "engine/engine.h"

namespace {

using dbtool::RecordCountCheck;
using dbtooltest::LibraryTest;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

constexpr std::size_t kHeader = 32 + 2 * 32 + 1 + 263;  // two fields, Visual FoxPro backlink
constexpr std::size_t kRecord = 1 + 4 + 5;
constexpr std::size_t kEnd = kHeader + 3 * kRecord;  // where the end mark of three records lies

std::string withCount(std::string bytes, std::uint32_t count) {
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(count >> (8 * i));
  return bytes;
}

using Bytes = std::function<std::string(const std::string& sound)>;

struct Case {
  const char* what;
  Bytes damage;  // from the sound table's bytes
  // A file beside the table first ("" for none), e.g. an earlier set-aside.
  std::string besideName, besideBytes;
  bool readOnly;
  bool heldOpen;  // another handle has the table open
  RecordCountCheck outcome;
  int engineError;  // 0, or the error expected instead of an outcome
  std::uint32_t countAfter;
  Bytes after;               // the table afterwards; null: as damaged
  std::string setAsideName;  // "" when nothing is set aside
  Bytes setAside;
};

TEST_F(LibraryTest, TheRepairSetsAsideWhatItCutsAndWritesOnlyWhatItMay) {
  const std::string afterJunk = "HDR.dbf.cut-" + std::to_string(kEnd + 1);
  const std::string afterRecords = "HDR.dbf.cut-" + std::to_string(kEnd - kRecord);
  const Bytes plusJunk = [](const std::string& s) { return s + "JUNK"; };
  const Bytes junk = [](const std::string&) { return std::string("JUNK"); };
  const Bytes sound = [](const std::string& s) { return s; };
  const Case cases[] = {
      {"junk after the end mark", plusJunk, "", "", false, false, RecordCountCheck::Repaired, 0, 3, sound, afterJunk,
       junk},
      {"an earlier set-aside of the same bytes is reused", plusJunk, afterJunk, "JUNK", false, false,
       RecordCountCheck::Repaired, 0, 3, sound, afterJunk, junk},
      {"a name holding other bytes is kept", plusJunk, afterJunk, "OTHER", false, false, RecordCountCheck::Repaired, 0,
       3, sound, afterJunk + "-2", junk},
      {"count above a partial last record", [](const std::string& s) { return s.substr(0, kEnd - 4); }, "", "", false,
       false, RecordCountCheck::Repaired, 0, 2,
       [](const std::string& s) { return withCount(s.substr(0, kEnd - kRecord), 2) + "\x1A"; }, afterRecords,
       [](const std::string& s) { return s.substr(kEnd - kRecord, kRecord - 4); }},
      {"count below, a record after the counted ones", [](const std::string& s) { return withCount(s, 2); }, "", "",
       false, false, RecordCountCheck::Repaired, 0, 3, sound, "", nullptr},
      {"junk while another program has it open", plusJunk, "", "", false, true, RecordCountCheck::MismatchInUse, 0, 3,
       nullptr, "", nullptr},
      {"count below while another program has it open: raised as always",
       [](const std::string& s) { return withCount(s, 1); }, "", "", false, true, RecordCountCheck::Repaired, 0, 3,
       sound, "", nullptr},
      {"read-only", plusJunk, "", "", true, false, RecordCountCheck::MismatchReadOnly, 0, 3, nullptr, "", nullptr},
      {"record length that disagrees with the fields",
       [](const std::string& s) {
         std::string d = s.substr(0, kEnd - 4);
         d[10] = static_cast<char>(d[10] + 1);
         return d;
       },
       "", "", false, false, RecordCountCheck::Consistent, engine::kErrData, 0, nullptr, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dbtooltest::makeKeyTable("HDR", {"A", "*B", "C"});
    const std::string path = dir.file("HDR.dbf");
    const std::string original = bytesOf(path);
    ASSERT_EQ(original.size(), kEnd + 1) << "the layout this test counts on";
    const std::string damaged = c.damage(original);
    writeAll(path, damaged);
    if (!c.besideName.empty()) writeAll(dir.file(c.besideName), c.besideBytes);
    engine::Engine other;
    if (c.heldOpen) {
      ASSERT_NE(other.open(path), nullptr) << other.lastErrorMessage();
    }

    auto report = dbtool::checkRecordCount(path, c.readOnly);
    if (c.engineError != 0) {
      ASSERT_FALSE(report.ok());
      EXPECT_EQ(report.status().engineError(), c.engineError);
      EXPECT_NE(report.status().message().find("not repaired"), std::string::npos) << report.status().message();
    } else {
      ASSERT_TRUE(report.ok()) << report.status().message();
      EXPECT_EQ(report->outcome, c.outcome);
      EXPECT_EQ(report->countAfter, c.countAfter);
      const std::string aside = report->setAsidePath;
      EXPECT_EQ(aside.empty() ? std::string() : std::filesystem::path(aside).filename().string(), c.setAsideName);
    }
    (void)other.closeAll();
    EXPECT_EQ(bytesOf(path), c.after ? c.after(original) : damaged);
    if (c.setAside) {
      EXPECT_EQ(bytesOf(dir.file(c.setAsideName)), c.setAside(original));
    }
    if (!c.besideName.empty()) {
      EXPECT_EQ(bytesOf(dir.file(c.besideName)), c.besideBytes) << "kept as it was";
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
  }
}

}  // namespace
