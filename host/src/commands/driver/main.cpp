// tarnivo-commands: runs the command layer from the command line, for tests and benchmarks. One call per
// line on standard input, one answer per line on standard output (see call_line.h). The data folder is
// resolved like the application's, so a test points it elsewhere with XDG_DATA_HOME or HOME.
#include <unistd.h>  // write

#include <cerrno>       // errno, EINTR
#include <csignal>      // std::signal, SIGXFSZ
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "call_line.h"
#include "input_lines.h"

namespace {

using tarnivo::commands::AppHandle;
using tarnivo::commands::kAppIdentifier;
namespace driver = tarnivo::commands::driver;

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
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails as an error, not a crash
  const AppHandle app{std::string(kAppIdentifier)};
  driver::InputLines input(0);
  while (std::optional<driver::InputLine> line = input.next()) {
    const std::string_view text(line->bytes.data(), line->bytes.size());
    if (text.find_first_not_of(" \t\r") == std::string_view::npos) continue;  // blank lines are no calls
    auto call = driver::parse_call_line(std::move(*line));
    const std::string answer = call.ok() ? driver::answer_line(call.value(), app) : driver::error_line(call.error());
    if (!write_line(answer)) return 1;
  }
  return 0;
}
