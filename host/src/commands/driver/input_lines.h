#pragma once
// The command-line driver's input, a line at a time. A regular file is mapped privately (copy on write), so
// that its lines are handed out where they lie and can be unescaped in place without a copy of the file and
// without touching it; anything else (a pipe, a terminal) is read in blocks.

#include <cstddef>   // std::size_t
#include <memory>    // std::shared_ptr, std::unique_ptr
#include <optional>  // std::optional
#include <span>      // std::span
#include <string>    // std::string

namespace tarnivo::commands::driver {

/// One input line without its line break: writable bytes that `storage` keeps alive.
struct InputLine {
  std::shared_ptr<void> storage;
  std::span<char> bytes;
};

class InputLines {
 public:
  /// Reads from the descriptor (left open), from its current offset.
  explicit InputLines(int fd);
  InputLines(const InputLines&) = delete;
  InputLines& operator=(const InputLines&) = delete;

  /// The next line; nothing at the end of the input. The last line may lack its line break.
  std::optional<InputLine> next();

 private:
  bool map_regular_file();
  std::optional<InputLine> next_mapped();
  static void prepare_for_unescaping(std::span<char> line);
  std::optional<InputLine> next_read();
  void fill();

  int fd_;
  // A mapped file: the mapping, and where the next line begins in it.
  std::shared_ptr<void> mapping_;
  std::span<char> mapped_;
  std::size_t next_ = 0;
  // Otherwise: the bytes read and not yet handed out.
  static constexpr std::size_t kBlock = 1 << 20;
  std::unique_ptr<char[]> block_;
  std::string buffer_;
  std::size_t start_ = 0;    // where the next line begins
  std::size_t scanned_ = 0;  // searched for a line break up to here (not before start_)
  bool eof_ = false;
};

}  // namespace tarnivo::commands::driver
