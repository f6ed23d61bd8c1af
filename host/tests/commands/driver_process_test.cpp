// The command-line driver as a process: what happens to it is what happens to the host's process.
#include <gtest/gtest.h>
#include <fcntl.h>         // open
#include <sys/resource.h>  // setrlimit
#include <sys/socket.h>    // socket, bind
#include <sys/stat.h>      // mkfifo, mknod
#include <sys/sysmacros.h> // makedev
#include <sys/un.h>        // sockaddr_un
#include <sys/wait.h>      // waitpid
#include <unistd.h>        // fork, dup2, execl, _exit, alarm

#include <cstring>  // std::strerror

#include <csignal>  // std::signal

#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::json_quoted;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

struct DriverRun {
  int status = 0;  // as waitpid gives it
  std::string output;
};

/// How long a run of the driver may take before it is stopped (by SIGALRM), so that a call that waits for
/// ever fails its test instead of holding it; far longer than any run here takes on a busy machine.
constexpr unsigned kDriverTimeLimitSeconds = 20;

/// Runs the driver on the input lines with the file-size limit and the signal dispositions of a fresh
/// process (SIGXFSZ ending it, unless the driver says otherwise).
DriverRun run_driver(const fs::path& home, const std::string& input, rlim_t file_size_limit = RLIM_INFINITY) {
  write_bytes(home / "in", input);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(kDriverTimeLimitSeconds);  // kept across exec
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

/// The kinds of file other than regular files and folders that can stand where the store expects a file.
enum class SpecialKind { pipe, socket, device };

std::string kind_name(const ::testing::TestParamInfo<SpecialKind>& info) {
  switch (info.param) {
    case SpecialKind::pipe: return "Pipe";
    case SpecialKind::socket: return "Socket";
    case SpecialKind::device: return "Device";
  }
  return "Unknown";
}

/// Makes a file of the kind at the path; the error number, or 0.
int make_special_file(SpecialKind kind, const fs::path& path) {
  switch (kind) {
    case SpecialKind::pipe: return ::mkfifo(path.c_str(), 0600) == 0 ? 0 : errno;
    case SpecialKind::device:  // the null device's numbers: reading it would give an empty file
      return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 ? 0 : errno;
    case SpecialKind::socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return errno;
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      path.native().copy(address.sun_path, sizeof address.sun_path - 1);
      // The socket's file stays after the socket is closed: no one listens behind it.
      const int error = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
      ::close(fd);
      return error;
    }
  }
  return EINVAL;
}

// A pipe's open waits for its other end: in place of a stored file, every call that opened it waited for
// ever, and the window with it. Each such file is refused at once.
class NonRegularStoreFileTest : public ::testing::TestWithParam<SpecialKind> {};

TEST_P(NonRegularStoreFileTest, IsRefusedAtOnceInPlaceOfEachStoreFile) {
  TempFolder home;
  const fs::path data = home.path() / std::string(kAppIdentifier);
  const fs::path outside = home.path() / "outside";
  for (const char* folder : {"attachments/index", "attachments/file", "attachments/lock", "profiles/db"}) {
    fs::create_directories(data / folder);
  }
  fs::create_directories(outside);
  write_bytes(data / "attachments/file/LIT-0001_00000000.pdf", "foo");
  const fs::path special_target = outside / "export-target";
  for (const fs::path& special :
       {data / "attachments/index/_index.json", data / "attachments/file/LIT-0001_0a1b2c3d.pdf",
        data / "attachments/lock/_index.json.lock", data / "profiles/db/database.json", special_target}) {
    if (const int error = make_special_file(GetParam(), special)) {
      GTEST_SKIP() << "cannot make " << kind_name({GetParam(), 0}) << " " << special << ": " << std::strerror(error)
                   << " (a device needs the right to make device files)";
    }
  }
  const std::string save = R"("litigeRef":"LIT-0001","eventId":"","fileName":"a.pdf","fileDataBase64":"Zm9v",)"
                           R"("mimeType":"application/pdf"})";
  const std::string file_profile = R"({"profileId":"file","storedName":)";
  struct Case {
    const char* what;
    std::string call;  // command and arguments
    std::string answer;
  };
  const Case cases[] = {
      {"the index, listed", R"("list_attachments","args":{"profileId":"index"})", R"({"err":"Not a regular file"})"},
      {"the index, added to", R"("save_attachment","args":{"profileId":"index",)" + save,
       R"({"err":"Not a regular file"})"},
      {"the index's lock file", R"("save_attachment","args":{"profileId":"lock",)" + save,
       R"({"err":"Not a regular file"})"},
      {"a stored attachment, read", R"("read_attachment","args":)" + file_profile + R"("LIT-0001_0a1b2c3d.pdf"})",
       R"({"err":"Cannot read file: Not a regular file"})"},
      {"a stored attachment, exported",
       R"("export_attachment","args":)" + file_profile + R"("LIT-0001_0a1b2c3d.pdf","targetPath":)" +
           json_quoted((outside / "copy.pdf").string()) + "}",
       R"({"err":"Cannot copy file: Not a regular file"})"},
      {"an export's target",
       R"("export_attachment","args":)" + file_profile + R"("LIT-0001_00000000.pdf","targetPath":)" +
           json_quoted(special_target.string()) + "}",
       R"({"err":"Cannot copy file: Not a regular file"})"},
      {"a stored attachment, counted", R"("get_storage_stats","args":{"profileId":"file"})",
       R"({"ok":{"total_files":1,"total_size_bytes":3,"attachments_path":)" +
           json_quoted((data / "attachments/file").string()) + R"(,"data_path":)" + json_quoted(data.string()) +
           "}}"},
      {"the database mirror, loaded", R"("load_database","args":{"profileId":"db"})",
       R"({"err":"Cannot read database: Not a regular file"})"},
      // Written beside it and renamed over it, as a link is: nothing opens it.
      {"the database mirror, saved", R"("save_database","args":{"profileId":"db","dataJson":"{}"})",
       R"({"ok":true})"},
      // Removed as a link in its place is: nothing opens it.
      {"a stored attachment, deleted",
       R"("delete_attachment","args":)" + file_profile + R"("LIT-0001_0a1b2c3d.pdf","attachmentId":"x"})",
       R"({"ok":true})"},
  };
  std::string input;
  for (const Case& c : cases) input += R"({"command":)" + c.call + "}\n";
  const DriverRun run = run_driver(home.path(), input);
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0)
                                     << " (SIGALRM: a call waited for ever) after answering:\n" << run.output;
  std::vector<std::string> answers;
  for (std::size_t at = 0, end; (end = run.output.find('\n', at)) != std::string::npos; at = end + 1) {
    answers.push_back(run.output.substr(at, end - at));
  }
  ASSERT_EQ(answers.size(), std::size(cases)) << run.output;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(answers[i], cases[i].answer);
  }
  // The refused saves left no file without a record, the refused export no copy; the saved mirror is a file.
  EXPECT_EQ(folder_names(data / "attachments/index"), (std::vector<std::string>{"_index.json", "_index.json.lock"}));
  EXPECT_EQ(folder_names(data / "attachments/lock"), std::vector<std::string>{"_index.json.lock"});
  EXPECT_EQ(folder_names(outside), std::vector<std::string>{"export-target"});
  EXPECT_EQ(read_bytes(data / "profiles/db/database.json"), "{}");
}

INSTANTIATE_TEST_SUITE_P(Kinds, NonRegularStoreFileTest,
                         ::testing::Values(SpecialKind::pipe, SpecialKind::socket, SpecialKind::device), kind_name);

}  // namespace
}  // namespace tarnivo::commands
