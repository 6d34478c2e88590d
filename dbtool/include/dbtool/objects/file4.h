// file4.h: File4, a low-level file read and written at explicit positions,
// with byte-range locks that agree with the engine's (engine/file.h), and
// the buffered sequential reader and writer File4seqRead / File4seqWrite.
// Results: 0 success, 50 when a lock is held elsewhere, negative engine
// error values (-60 open, -70 read, -120 write). Lock waiting follows the
// handle's lockAttempts (-1 waits until granted).
#pragma once

#include <string>
#include <vector>

#include "engine/file.h"

class Code4;

class File4 {
 public:
  File4() = default;
  File4(Code4& code, const char* name) { (void)open(code, name); }
  ~File4();
  File4(const File4&) = delete;
  File4& operator=(const File4&) = delete;

  // Opens an existing file for reading and writing (read-only when the
  // handle is in read-only mode).
  int open(Code4& code, const char* name);
  // Creates a file; with the handle's safety on an existing file fails.
  int create(Code4& code, const char* name);
  int close();
  bool isValid() const { return m_file.isOpen(); }
  const char* fileName() const { return m_file.path().c_str(); }

  // Bytes read (fewer at end of file); 0 on failure.
  unsigned read(long position, void* buffer, unsigned length);
  // 0 when all `length` bytes were read, -70 otherwise.
  int readAll(long position, void* buffer, unsigned length);
  int write(long position, const void* buffer, unsigned length);
  long len();
  int setLen(long length);
  int lock(long position, long length);
  int unlock(long position, long length);
  int flush();
  // Nothing is buffered: every read goes to the file.
  int refresh() { return 0; }
  // Replaces this file's contents with `other`'s file (renamed over this
  // one); `other` is closed, this file stays open on the new contents.
  int replace(File4& other);
  int optimize(int, int) { return 0; }

 private:
  engine::io::File m_file;
  Code4* m_code = nullptr;
};

// Reads a File4 in order from a start position through a buffer.
class File4seqRead {
 public:
  File4seqRead() = default;
  File4seqRead(File4& file, long startPosition, unsigned bufferSize = 4096) { init(file, startPosition, bufferSize); }
  void init(File4& file, long startPosition, unsigned bufferSize = 4096);
  // Bytes read (fewer at end of file).
  unsigned read(void* buffer, unsigned length);
  // 0 when all `length` bytes came, -70 otherwise.
  int readAll(void* buffer, unsigned length);

 private:
  File4* m_file = nullptr;
  long m_position = 0;  // file position of m_buffer[0]
  std::vector<char> m_buffer;
  std::size_t m_used = 0, m_avail = 0;
};

// Writes a File4 in order from a start position through a buffer; flush()
// (and the destructor) writes what is buffered.
class File4seqWrite {
 public:
  File4seqWrite() = default;
  File4seqWrite(File4& file, long startPosition, unsigned bufferSize = 4096) { init(file, startPosition, bufferSize); }
  ~File4seqWrite();
  File4seqWrite(const File4seqWrite&) = delete;
  File4seqWrite& operator=(const File4seqWrite&) = delete;
  void init(File4& file, long startPosition, unsigned bufferSize = 4096);
  int write(const void* buffer, unsigned length);
  // Writes `count` copies of `c`.
  int repeat(long count, char c);
  int flush();

 private:
  File4* m_file = nullptr;
  long m_position = 0;
  std::vector<char> m_buffer;
  std::size_t m_used = 0;
};
