// Reading the driver's input lines: a private mapping of a regular file, or blocks read from anything else.
#include "input_lines.h"

#include <sys/mman.h>  // mmap, mprotect, munmap, madvise
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, lseek, sysconf

#include <algorithm>  // std::min
#include <cerrno>     // errno, EINTR
#include <cstdint>    // std::uintptr_t
#include <cstring>    // std::memchr
#include <utility>    // std::move

namespace tarnivo::commands::driver {

InputLines::InputLines(int fd) : fd_(fd) { map_regular_file(); }

/// Maps the rest of a regular file. Mapped for reading with its pages populated at once (no fault for
/// each), then made writable: a page written later (a line unescaped in place) is copied then, and only
/// then; a page only read (a file's base64) is never copied. The descriptor's offset is moved to the end, as
/// reading would. Gives false, leaving the reading to blocks, for anything that cannot be mapped.
bool InputLines::map_regular_file() {
  struct stat info;
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const off_t offset = ::lseek(fd_, 0, SEEK_CUR);
  if (offset < 0 || info.st_size <= offset) return false;
  const auto size = static_cast<std::size_t>(info.st_size);
  void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
  if (base == MAP_FAILED) return false;
  if (::mprotect(base, size, PROT_READ | PROT_WRITE) != 0) {
    ::munmap(base, size);
    return false;
  }
  mapping_ = std::shared_ptr<void>(base, [size](void* mapped) { ::munmap(mapped, size); });
  mapped_ = std::span<char>(static_cast<char*>(base), size);
  next_ = static_cast<std::size_t>(offset);
  ::lseek(fd_, 0, SEEK_END);
  return true;
}

std::optional<InputLine> InputLines::next() { return mapping_ ? next_mapped() : next_read(); }

std::optional<InputLine> InputLines::next_mapped() {
  if (next_ >= mapped_.size()) return std::nullopt;
  const std::span<char> rest = mapped_.subspan(next_);
  const void* found = std::memchr(rest.data(), '\n', rest.size());
  const std::size_t length = found ? static_cast<std::size_t>(static_cast<const char*>(found) - rest.data()) : rest.size();
  next_ += found ? length + 1 : length;
  prepare_for_unescaping(rest.first(length));
  return InputLine{mapping_, rest.first(length)};
}

/// A line with an escape near its start (a JSON text sent as a string, a database) is about to be unescaped in
/// place from there on: its pages from there are copied now, in one go, rather than one fault at a time as the
/// writing reaches them. Other lines (a file's base64) are only read, and never copied. A failure changes
/// nothing but the speed.
void InputLines::prepare_for_unescaping(std::span<char> line) {
#if defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kNear = 4096;
  const void* escape = std::memchr(line.data(), '\\', std::min(line.size(), kNear));
  if (escape == nullptr) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(escape) / page * page;
  const auto to = reinterpret_cast<std::uintptr_t>(line.data() + line.size());
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)line;
#endif
}

std::optional<InputLine> InputLines::next_read() {
  while (true) {
    if (const void* found = std::memchr(buffer_.data() + scanned_, '\n', buffer_.size() - scanned_)) {
      const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
      auto line = std::make_shared<std::string>();
      if (start_ == 0 && end + 1 == buffer_.size()) {  // the buffer holds exactly one line: hand it over
        *line = std::move(buffer_);
        line->resize(end);
        buffer_ = std::string();
        start_ = scanned_ = 0;
      } else {
        line->assign(buffer_, start_, end - start_);
        start_ = scanned_ = end + 1;
      }
      return InputLine{line, std::span<char>(*line)};
    }
    if (eof_) {
      if (start_ == buffer_.size()) return std::nullopt;
      auto line = std::make_shared<std::string>(buffer_, start_);
      start_ = scanned_ = buffer_.size();
      return InputLine{line, std::span<char>(*line)};
    }
    scanned_ = buffer_.size();  // no line break so far: only the bytes about to come are searched
    fill();
  }
}

void InputLines::fill() {
  buffer_.erase(0, start_);
  scanned_ -= start_;
  start_ = 0;
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlock);
  ssize_t n;
  do {
    n = ::read(fd_, block_.get(), kBlock);
  } while (n < 0 && errno == EINTR);
  // Appending from a block, rather than reading into a resized buffer, fills each byte once.
  if (n > 0) buffer_.append(block_.get(), static_cast<std::size_t>(n));
  if (n <= 0) eof_ = true;
}

}  // namespace tarnivo::commands::driver
