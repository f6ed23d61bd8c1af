// The baseline of the write benchmarks: copies standard input to a file through a fixed buffer, with nothing
// in between, as a plain program would. With --atomic it writes the way the mirror does (temporary file,
// fsync, rename), so that both sides give the same guarantee on a crash.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plain_write TARGET [--atomic] < bytes\n");
    return 2;
  }
  const std::string target = argv[1];
  const bool atomic = argc > 2 && std::strcmp(argv[2], "--atomic") == 0;
  const std::string path = atomic ? target + ".tmp" : target;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 1;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(0, buffer.data(), buffer.size());
    if (n < 0) return 1;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) return 1;
      done += w;
    }
  }
  if (atomic && ::fsync(fd) != 0) return 1;
  if (::close(fd) != 0) return 1;
  if (atomic && std::rename(path.c_str(), target.c_str()) != 0) return 1;
  return 0;
}
