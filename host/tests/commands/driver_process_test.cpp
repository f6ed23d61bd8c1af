// The command-line driver as a process: what happens to it is what happens to the host's process.
#include <gtest/gtest.h>
#include <fcntl.h>         // open
#include <sys/resource.h>  // setrlimit
#include <sys/wait.h>      // waitpid
#include <unistd.h>        // fork, dup2, execl, _exit

#include <csignal>  // std::signal

#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

struct DriverRun {
  int status = 0;  // as waitpid gives it
  std::string output;
};

/// Runs the driver on the input lines with the file-size limit and the signal dispositions of a fresh
/// process (SIGXFSZ ending it, unless the driver says otherwise).
DriverRun run_driver(const fs::path& home, const std::string& input, rlim_t file_size_limit) {
  write_bytes(home / "in", input);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{file_size_limit, file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    const int in = ::open((home / "in").c_str(), O_RDONLY);
    const int out = ::open((home / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(126);
    ::execl(TARNIVO_COMMANDS_DRIVER, "tarnivo-commands", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  DriverRun run;
  ::waitpid(child, &run.status, 0);
  run.output = read_bytes(home / "out");
  return run;
}

TEST(DriverProcessTest, AWritePastTheFileSizeLimitIsAFailedCallNotACrash) {
  TempFolder home;
  const std::string big(100 * 1024, 'x');
  const std::string input = R"({"command":"save_database","args":{"profileId":"p1","dataJson":")" + big + "\"}}\n" +
                            R"({"command":"save_database","args":{"profileId":"p1","dataJson":"small"}})" + "\n";
  const DriverRun run = run_driver(home.path(), input, 64 * 1024);
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0);
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.output, "{\"err\":\"Cannot write database: File too large\"}\n{\"ok\":true}\n");
  const fs::path mirror_folder = home.path() / std::string(kAppIdentifier) / "profiles" / "p1";
  EXPECT_EQ(read_bytes(mirror_folder / "database.json"), "small");
  EXPECT_EQ(testing::folder_names(mirror_folder), std::vector<std::string>{"database.json"});
}

}  // namespace
}  // namespace tarnivo::commands
