// tarnivo-commands: runs the command layer from the command line, for tests and benchmarks. One call per
// line on standard input, one answer per line on standard output (see call_line.h). The data folder is
// resolved like the application's, so a test points it elsewhere with XDG_DATA_HOME or HOME.
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, write

#include <algorithm>  // std::max
#include <cerrno>     // errno, EINTR
#include <cstring>    // std::memchr
#include <memory>     // std::unique_ptr
#include <string>     // std::string

#include "call_line.h"

namespace {

using tarnivo::commands::AppHandle;
using tarnivo::commands::kAppIdentifier;
namespace driver = tarnivo::commands::driver;

/// Reads standard input a line at a time, in large blocks.
class LineReader {
 public:
  LineReader() {
    // A file on standard input (the benchmarks) tells its size: one allocation and one read then take it all.
    struct stat info;
    if (::fstat(0, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      file_size_ = static_cast<std::size_t>(info.st_size);
      buffer_.reserve(file_size_ + 1);
    }
  }

  /// The next line without its line break; false at the end of the input.
  bool next(std::string& line) {
    while (true) {
      if (const void* found = std::memchr(buffer_.data() + scanned_, '\n', buffer_.size() - scanned_)) {
        const std::size_t end = static_cast<const char*>(found) - buffer_.data();
        scanned_ = end + 1;
        if (start_ == 0 && end + 1 == buffer_.size()) {  // the buffer holds exactly one line: hand it over
          line = std::move(buffer_);
          line.resize(end);
          buffer_ = std::string();
          scanned_ = 0;
          return true;
        }
        line.assign(buffer_, start_, end - start_);
        start_ = end + 1;
        return true;
      }
      if (eof_) {
        if (start_ == buffer_.size()) return false;
        line.assign(buffer_, start_);
        start_ = scanned_ = buffer_.size();
        return true;
      }
      scanned_ = buffer_.size();  // no line break so far: only the bytes about to come are searched
      fill();
    }
  }

 private:
  void fill() {
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
    ssize_t n;
    if (file_size_ > 0) {
      // A file read whole, straight into the buffer; what may follow (a file that grew) comes in blocks.
      const std::size_t filled = buffer_.size();
      buffer_.resize(filled + file_size_);
      n = read_some(buffer_.data() + filled, file_size_);
      buffer_.resize(filled + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      file_size_ = 0;
    } else {
      if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlock);
      n = read_some(block_.get(), kBlock);
      // Appending from a block, rather than reading into a resized buffer, fills each byte once.
      if (n > 0) buffer_.append(block_.get(), static_cast<std::size_t>(n));
    }
    if (n <= 0) eof_ = true;
  }

  static ssize_t read_some(char* into, std::size_t size) {
    ssize_t n;
    do {
      n = ::read(0, into, size);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  static constexpr std::size_t kBlock = 1 << 20;
  std::unique_ptr<char[]> block_;
  std::size_t file_size_ = 0;  // a file's size, while it is not read yet
  std::string buffer_;
  std::size_t start_ = 0;    // where the next line begins
  std::size_t scanned_ = 0;  // searched for a line break up to here (not before start_)
  bool eof_ = false;
};

bool write_line(std::string line) {
  line.push_back('\n');
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(1, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main() {
  const AppHandle app{std::string(kAppIdentifier)};
  LineReader input;
  std::string line;
  while (input.next(line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank lines are no calls
    auto call = driver::parse_call_line(std::move(line));
    const std::string answer = call.ok() ? driver::answer_line(call.value(), app) : driver::error_line(call.error());
    if (!write_line(answer)) return 1;
  }
  return 0;
}
