// make_corpus.cpp: writes the fuzz targets' seed corpus (run once by hand;
// the files are committed): tables made by the engine in the layouts the
// fuzzers must reach, and their indexes.
//   fuzz_corpus_maker OUT_DIR   (writes OUT_DIR/dbf/* and OUT_DIR/cdx/*)
// The suite's own tables (VND_MAST, SAH_MAST, ... from demo-data) and
// tests/fixtures/dbf/items.* are copied into the corpus beside these.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/table.h"

namespace {

namespace fs = std::filesystem;

void put(std::vector<unsigned char>& b, std::size_t at, unsigned v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A dBASE III table (version `version`, no backlink, offsets left 0).
std::vector<unsigned char> oldTable(unsigned char version, const std::vector<std::pair<std::string, std::pair<char, int>>>& fields,
                                    const std::vector<std::string>& records) {
  const std::size_t header = 32 + 32 * fields.size() + 1;
  std::size_t length = 1;
  for (const auto& f : fields) length += static_cast<std::size_t>(f.second.second);
  std::vector<unsigned char> b(header, 0);
  b[0] = version;
  b[1] = 95;
  b[2] = 7;
  b[3] = 14;
  put(b, 4, static_cast<unsigned>(records.size()), 4);
  put(b, 8, static_cast<unsigned>(header), 2);
  put(b, 10, static_cast<unsigned>(length), 2);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t d = 32 + 32 * i;
    std::copy(fields[i].first.begin(), fields[i].first.end(), b.begin() + static_cast<long>(d));
    b[d + 11] = static_cast<unsigned char>(fields[i].second.first);
    b[d + 16] = static_cast<unsigned char>(fields[i].second.second);
    if (fields[i].second.first == 'N') b[d + 17] = 1;
  }
  b[header - 1] = 0x0D;
  for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
  b.push_back(0x1A);
  return b;
}

void write(const fs::path& path, const std::vector<unsigned char>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_corpus_maker OUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path work = out / "work";
  fs::create_directories(out / "dbf");
  fs::create_directories(out / "cdx");
  fs::create_directories(work);
  engine::Engine e;
  e.settings().codePage = 950;
  // Visual FoxPro: every binary type, a memo, a nullable field (_NullFlags),
  // tags on character, numeric, date and integer keys, a filter, descending.
  engine::Table* t = e.create((work / "VFPTYPES").string(),
                              {{"CODE", 'C', 6, 0},
                               {"QTY", 'N', 7, 2},
                               {"DAY", 'D', 8, 0},
                               {"OK", 'L', 1, 0},
                               {"CNT", 'I', 4, 0},
                               {"AMT", 'Y', 8, 0},
                               {"STAMP", 'T', 8, 0},
                               {"RATE", 'B', 8, 3},
                               {"NOTE", 'M', 4, 0},
                               {"REMARK", 'C', 4, 0, true}},
                              {{"CODE", "CODE", ".NOT. DELETED()", false, false},
                               {"QTY", "QTY", "", false, true},
                               {"DAY", "DTOS(DAY)+CODE", "", false, false},
                               {"CNT", "CNT", "", true, false}});
  if (t == nullptr) {
    std::fprintf(stderr, "%s\n", e.lastErrorMessage().c_str());
    return 1;
  }
  for (int i = 1; i <= 12; ++i) {
    (void)t->appendStart();
    t->blank();
    (void)t->field("CODE")->assign("C" + std::to_string(100 - i));
    (void)t->field("QTY")->assignDouble(i * 1.25 - 3);
    (void)t->field("DAY")->assign("202401" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    (void)t->field("OK")->assign(i % 2 ? "T" : "F");
    (void)t->field("CNT")->assignLong(i * 1000 - 5000);
    (void)t->field("AMT")->assignDouble(i * 12.3456);
    (void)t->field("RATE")->assignDouble(1.0 / i);
    if (i % 3 == 0) (void)t->field("NOTE")->assignMemo("note " + std::to_string(i));
    (void)t->append();
    if (i % 4 == 0) t->markDeleted();
  }
  if (e.closeAll() != 0) return 1;
  fs::copy_file(work / "VFPTYPES.dbf", out / "dbf" / "vfp_types.dbf", fs::copy_options::overwrite_existing);
  fs::copy_file(work / "VFPTYPES.cdx", out / "cdx" / "vfp_types.cdx", fs::copy_options::overwrite_existing);

  // dBASE III without memo, and with a DBT memo; FoxPro 2.x with 10-digit pointers.
  write(out / "dbf" / "dbase3.dbf",
        oldTable(0x03, {{"CODE", {'C', 4}}, {"QTY", {'N', 5}}, {"DAY", {'D', 8}}, {"OK", {'L', 1}}},
                 {" A001 12.519950714T", "*B002 -3.0        F", " C003  0.019991231?"}));
  write(out / "dbf" / "dbase3_memo.dbf", oldTable(0x83, {{"ID", {'C', 2}}, {"NOTE", {'M', 10}}}, {" 01         1", " 02          "}));
  write(out / "dbf" / "foxpro2_memo.dbf",
        oldTable(0xF5, {{"ID", {'C', 2}}, {"NOTE", {'M', 10}}, {"PIC", {'B', 10}}}, {" 01         8          ", " 02                    "}));
  fs::remove_all(work);
  return 0;
}
