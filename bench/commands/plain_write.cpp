// The baseline of the write benchmarks: a plain program writing the same bytes. By default it holds the
// whole content in memory and writes it with one write, as the commands do; --stream copies through a
// fixed buffer instead. With --atomic it writes the way the mirror does (temporary file, fsync, rename), so
// that both sides give the same guarantee on a crash.
//   plain_write TARGET [--atomic] [--stream] < bytes
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

/// Reads standard input whole (its size known from fstat) and writes it with one write.
bool copy_whole(int fd) {
  struct stat info;
  if (::fstat(0, &info) != 0) return false;
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  auto bytes = std::make_unique_for_overwrite<char[]>(size);
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ::read(0, bytes.get() + filled, size - filled);
    if (n <= 0) return false;
    filled += static_cast<std::size_t>(n);
  }
  return write_all(fd, bytes.get(), size);
}

bool copy_streaming(int fd) {
  auto buffer = std::make_unique_for_overwrite<char[]>(1 << 20);
  for (;;) {
    const ssize_t n = ::read(0, buffer.get(), 1 << 20);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(fd, buffer.get(), static_cast<std::size_t>(n))) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plain_write TARGET [--atomic] [--stream] < bytes\n");
    return 2;
  }
  const std::string target = argv[1];
  bool atomic = false, stream = false;
  for (int i = 2; i < argc; ++i) {
    atomic = atomic || std::strcmp(argv[i], "--atomic") == 0;
    stream = stream || std::strcmp(argv[i], "--stream") == 0;
  }
  const std::string path = atomic ? target + ".tmp" : target;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 1;
  if (!(stream ? copy_streaming(fd) : copy_whole(fd))) return 1;
  if (atomic && ::fsync(fd) != 0) return 1;
  if (::close(fd) != 0) return 1;
  if (atomic && std::rename(path.c_str(), target.c_str()) != 0) return 1;
  return 0;
}
