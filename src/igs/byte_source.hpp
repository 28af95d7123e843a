#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {

// Read access to the IGES file by byte position, with the semantics of a C
// stream opened "rb": one file position, seeks, and line reads of at most a
// given number of bytes that stop after a line feed. A few fixed blocks serve
// many records per system call, so memory stays constant whatever the file's size.
class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  ~ByteSource();

  // Opens a file; false when it cannot be opened or is a directory.
  bool open(const std::string& path);
  // Takes over an open descriptor, which it closes; false (the descriptor
  // closed) when it is a directory or cannot be examined.
  bool open_descriptor(int fd);
  // Serves the bytes of a buffer instead of a file (tests, fuzzing).
  void open_memory(std::string data);
  void close();

  // Sets the position; false for a negative position.
  bool seek(int64_t pos);
  int64_t tell() const { return pos_; }
  // The size of the file or buffer in bytes, as it was when opened.
  int64_t size() const { return size_; }

  // Reads at most `limit` bytes into dst, stopping after a line feed, and
  // returns how many were read (0 at the end of the file). The bytes are not
  // NUL-terminated.
  int read_line(char* dst, int limit);
  // Reads one byte; -1 at the end of the file.
  int read_byte();
  // The n bytes at pos, in place, when they lie in one block of the file
  // (so they are there); else null. The position does not move; the bytes
  // stay valid until the next call of any function of this class.
  const char* view(int64_t pos, int n) {
    // Most views lie in the block of the one before, or of the one before
    // that: the directory's and the parameters' blocks take turns.
    for (Slot* s : {last_, prev_}) {
      if (s && pos >= s->start && pos - s->start + n <= s->size) {
        s->used = ++clock_;
        return s->data.get() + (pos - s->start);
      }
    }
    return view_loading(pos, n);
  }

 private:
  static constexpr int64_t kBlock = 1 << 16;
  static constexpr int kSlots = 4;
  struct Slot {
    int64_t start = -1;
    int64_t size = 0;
    uint64_t used = 0;
    std::unique_ptr<char[]> data;
  };

  // The slot holding the byte at pos, or null past the end of the file.
  Slot* load(int64_t pos);
  const char* view_loading(int64_t pos, int n);
  void remember(Slot* s);

  int fd_ = -1;
  bool memory_ = false;
  std::string mem_;
  int64_t pos_ = 0;
  int64_t size_ = 0;
  uint64_t clock_ = 0;
  std::array<Slot, kSlots> slots_;
  // The slots load found or filled last and the one before; null when none.
  Slot* last_ = nullptr;
  Slot* prev_ = nullptr;
};

}  // namespace tavrin
