// Shared fixtures of the command tests.
#include "test_support.h"

#include <algorithm>  // std::sort
#include <csignal>    // std::signal
#include <cstdlib>    // mkdtemp, setenv, unsetenv, getenv
#include <fstream>    // std::ifstream, std::ofstream
#include <iterator>   // std::istreambuf_iterator
#include <vector>     // std::vector

#include "commands/json_writer.h"

namespace tarnivo::commands::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "tarnivo-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

CommandTest::CommandTest() : xdg_("XDG_DATA_HOME", home_.path().string()) {}

std::optional<Answer> CommandTest::call(std::string_view command, std::string_view args) const {
  return dispatch_command(command, JsonArgs{std::string(args)}, AppHandle{std::string(kAppIdentifier)});
}

Answer CommandTest::answer(std::string_view command, std::string_view args) const {
  std::optional<Answer> result = call(command, args);
  if (!result) {
    ADD_FAILURE() << "the dispatcher declined " << command;
    return Answer{};
  }
  return *result;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &old_);
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // else the signal ends the test process
  rlimit limit = old_;
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, old_handler_);
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string json_quoted(std::string_view text) { return json_string(text); }

}  // namespace tarnivo::commands::testing
