// sort4.h: Sort4, a sorter of fixed-length keys with a record number and
// fixed-length extra data per entry, and Mem4, a pool of fixed-size memory
// units. Both keep everything in memory.
// Sort4 states: init() -> put()... -> getInit() -> get()... -> free();
// entries come back in ascending byte order of their keys, equal keys in
// ascending record number. Pointers from get() stay valid until free().
#pragma once

#include <memory>
#include <string>
#include <vector>

class Code4;

class Sort4 {
 public:
  Sort4() = default;
  Sort4(Code4& code, int sortLength, int infoLength) { (void)init(code, sortLength, infoLength); }

  int init(Code4& code, int sortLength, int infoLength);
  // Adds one entry (sortLength key bytes, infoLength info bytes; a null info
  // counts as zeros). -430 before init() or after getInit().
  int put(long recordNumber, const void* sortData, const void* info);
  // Ends the input and sorts.
  int getInit();
  // 0 with the next entry; 1 when none is left.
  int get(long* recordNumber, void** sortData, void** info);
  int free();

 private:
  struct Entry {
    long recordNumber;
    std::string key;
    std::string info;
  };
  std::vector<Entry> m_entries;
  std::size_t m_next = 0;
  int m_sortLength = 0;
  int m_infoLength = 0;
  bool m_ready = false;   // init() done
  bool m_sorted = false;  // getInit() done
};

class Mem4 {
 public:
  Mem4() = default;
  Mem4(Code4& code, int unitsStart, int unitSize, int unitsExpand, int makeTemp = 0) {
    (void)create(code, unitsStart, unitSize, unitsExpand, makeTemp);
  }
  ~Mem4() { release(); }
  Mem4(const Mem4&) = delete;
  Mem4& operator=(const Mem4&) = delete;

  // A pool of `unitSize`-byte units, first `unitsStart` of them, growing by
  // `unitsExpand` at a time. 0, or -430 for sizes below 1.
  int create(Code4& code, int unitsStart, int unitSize, int unitsExpand, int makeTemp = 0);
  bool isValid() const { return m_unitSize > 0; }
  // A zeroed unit; null when the pool was not created.
  void* alloc();
  // Returns a unit of this pool.
  void free(void* unit);
  // Frees every unit at once.
  void release();

 private:
  void grow(int units);
  std::size_t m_unitSize = 0;
  int m_unitsExpand = 0;
  std::vector<std::unique_ptr<char[]>> m_blocks;
  std::vector<void*> m_free;
};
