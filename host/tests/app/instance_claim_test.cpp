/*
 * Plays a first and a later start of the program on the same folders and checks that only one gets
 * them. claim_data_folder returns either a DataFolderHold, with a socket and two locks, or
 * RunningElsewhere, which tells whether the running copy brought its window forward. A test acts
 * as the first copy by keeping its hold in scope while it claims again. Squatter occupies the
 * socket's name from a child process, to show that the locks alone then keep a later start off.
 */
#include "app/instance_claim.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/instance_request.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tarnivo::app::claim_data_folder;
using tarnivo::app::DataFolderHold;
using tarnivo::app::instance_socket_name;
using tarnivo::app::RunningElsewhere;
using tarnivo::app::SharedFolders;

class instance_claim : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("tarnivo-claim-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    // Neither folder is created here, so a first claim also has to cope with their absence.
    folder_ = home_ / "com.tarnivo.app";
    web_view_folder_ = home_ / "tarnivo";
  }
  void TearDown() override { fs::remove_all(home_); }

  SharedFolders folders() const { return {folder_, web_view_folder_}; }
  // In most tests nobody answers on the first copy's socket; the short limit keeps the later start
  // from waiting long.
  tarnivo::app::DataFolderClaim claim() { return claim_data_folder(folders(), "", 300ms); }
  DataFolderHold hold() {
    auto claimed = claim();
    // ASSERT cannot be used in a function that returns a value. If the claim was refused, std::get
    // throws and the test fails there.
    EXPECT_TRUE(std::holds_alternative<DataFolderHold>(claimed)) << "the folder was held already";
    return std::get<DataFolderHold>(std::move(claimed));
  }
  // A hold won by this claim is dropped on return, so asking does not leave the folder taken.
  bool running_elsewhere() { return std::holds_alternative<RunningElsewhere>(claim()); }

  // Where a process that is no copy of this program holds the socket's name, the first start takes the
  // locks, opens and says that a later start cannot bring its window forward; a later start finds the locks.
  void expect_the_locks_to_guard(const std::string& problem) {
    // Has to stay in scope until the later claim is made, as its locks are all that stands in the
    // way.
    DataFolderHold first = hold();
    EXPECT_FALSE(first.socket);
    EXPECT_EQ(first.socket_problem, problem);
    EXPECT_TRUE(first.lock && first.web_view_lock);
    EXPECT_EQ(tarnivo::app::hold_warning(first), "A later start cannot bring this window forward: " + problem);
    auto later = claim();
    ASSERT_TRUE(std::holds_alternative<RunningElsewhere>(later));
    // A lock tells that a copy is running but gives no way to ask it for its window.
    EXPECT_FALSE(std::get<RunningElsewhere>(later).brought_forward);
  }

  fs::path home_;
  fs::path folder_;
  fs::path web_view_folder_;
};

TEST_F(instance_claim, nothing_done_to_the_folder_lets_a_second_copy_in_while_the_first_holds_it) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> before_first;
    std::function<void(const fs::path& folder)> while_running;
  };
  const auto nothing = [](const fs::path&) {};
  // Deleting or replacing instance.lock leaves the held lock on a file that no longer has that
  // name, so a later start could lock a new one. The socket's name, made from the path, and the
  // lock for the web view folder are untouched by these changes. The last two rows make the lock
  // file impossible from the start.
  const Case cases[] = {
      {"nothing", nothing, nothing},
      {"lock file deleted", nothing, [](const fs::path& f) { fs::remove(f / "instance.lock"); }},
      {"lock file replaced", nothing,
       [](const fs::path& f) {
         fs::remove(f / "instance.lock");
         std::ofstream(f / "instance.lock") << "";
       }},
      {"folder renamed", nothing, [](const fs::path& f) { fs::rename(f, f.string() + ".old"); }},
      {"folder deleted", nothing, [](const fs::path& f) { fs::remove_all(f); }},
      {"folder replaced by a link to its copy", nothing,
       [](const fs::path& f) {
         const fs::path copy = f.string() + ".copy";
         fs::copy(f, copy, fs::copy_options::recursive);
         fs::remove_all(f);
         fs::create_directory_symlink(copy, f);
       }},
      {"lock file a folder", [](const fs::path& f) { fs::create_directories(f / "instance.lock"); }, nothing},
      {"data folder a plain file",
       [](const fs::path& f) { std::ofstream(f) << "not a folder"; }, nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hold of the row before ended with its loop turn, so each row starts with free folders.
    fs::remove_all(home_);
    fs::create_directories(home_);
    c.before_first(folder_);
    DataFolderHold first = hold();
    // The socket must be won even in the rows where the lock file cannot be created.
    EXPECT_TRUE(first.socket_problem.empty()) << first.socket_problem;
    c.while_running(folder_);
    EXPECT_TRUE(running_elsewhere());
  }
}

TEST_F(instance_claim, the_folder_is_free_again_once_its_holder_lets_go) {
  { DataFolderHold first = hold(); }
  DataFolderHold again = hold();
  EXPECT_TRUE(again.socket && again.lock && again.web_view_lock);
  EXPECT_EQ(tarnivo::app::hold_warning(again), std::nullopt);
}

TEST_F(instance_claim, a_copy_that_holds_only_the_lock_keeps_a_later_start_off) {
  // As a copy that cannot reach this socket does (another network namespace on the same home).
  auto lock = tarnivo::app::take_instance_lock(folder_ / "instance.lock");
  // The socket's name is free here, so the refusal below can come only from this lock, which stays
  // held to the end of the test.
  ASSERT_TRUE(lock.ok());
  auto claimed = claim();
  ASSERT_TRUE(std::holds_alternative<RunningElsewhere>(claimed));
  EXPECT_FALSE(std::get<RunningElsewhere>(claimed).brought_forward);
}

TEST_F(instance_claim, a_later_start_passes_its_token_on_and_hears_that_the_window_was_shown) {
  DataFolderHold first = hold();
  std::string received;
  // Plays the running copy: takes one connection, reads the request and answers "shown". It needs
  // its own thread because claim_data_folder waits for that answer.
  std::thread running_copy([&] {
    const int connection = ::accept(first.socket->fd(), nullptr, nullptr);
    tarnivo::app::RequestReader reader;
    char buffer[64];
    ssize_t got;
    // A request may arrive in pieces, so the reader is fed until it has left the reading state or
    // the connection ends or fails.
    while (reader.state() == tarnivo::app::RequestReader::State::reading &&
           (got = ::recv(connection, buffer, sizeof buffer, 0)) > 0) {
      reader.take(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    if (reader.request()) received = reader.request()->token;
    ::send(connection, "shown\n", 6, MSG_NOSIGNAL);
    ::close(connection);
  });
  auto later = claim_data_folder(folders(), "openbox-1-host-tarnivo-0_TIME5", 5s);
  // Joined before received is read, which makes the thread's write visible here, and before any
  // ASSERT, since leaving with a joinable std::thread ends the process.
  running_copy.join();
  ASSERT_TRUE(std::holds_alternative<RunningElsewhere>(later));
  EXPECT_TRUE(std::get<RunningElsewhere>(later).brought_forward);
  EXPECT_EQ(std::get<RunningElsewhere>(later).data_folder, folder_);
  EXPECT_EQ(received, "openbox-1-host-tarnivo-0_TIME5");
}

TEST_F(instance_claim, a_later_start_that_shares_only_the_web_view_folder_is_kept_off) {
  // Its data folder's path leads elsewhere (another socket name, another instance.lock), its local storage
  // is the same.
  fs::create_directories(web_view_folder_);
  // Another path to the same directory: the lock has to collide by the file reached, not by the
  // path used.
  fs::create_directory_symlink(web_view_folder_, home_ / "storage-link");
  DataFolderHold first = hold();
  auto later = claim_data_folder({home_ / "elsewhere" / "com.tarnivo.app", home_ / "storage-link"}, "", 300ms);
  ASSERT_TRUE(std::holds_alternative<RunningElsewhere>(later));
  EXPECT_FALSE(std::get<RunningElsewhere>(later).brought_forward);
}

TEST_F(instance_claim, the_socket_name_belongs_to_the_folder_as_the_home_names_it) {
  fs::create_directories(folder_);
  const auto name = instance_socket_name(1000, folder_);
  // "x" does not exist, so the path has to be simplified as text and not by walking the disk.
  EXPECT_EQ(instance_socket_name(1000, home_ / "." / "x" / ".." / "com.tarnivo.app"), name);
  EXPECT_EQ(instance_socket_name(1000, folder_.string() + "/"), name);
  EXPECT_NE(instance_socket_name(1001, folder_), name);
  EXPECT_NE(instance_socket_name(1000, home_ / "other" / "com.tarnivo.app"), name);
  // An abstract socket name must fit, after its leading zero byte, into the 108 bytes of sun_path
  // on Linux.
  EXPECT_LT(name.size(), 100u);
  // Replaced by a link to a copy while a copy runs, the folder keeps its name.
  fs::rename(folder_, home_ / "moved");
  fs::create_directory_symlink(home_ / "moved", folder_);
  // Following the link would give the name of "moved", and a later start would miss the running
  // copy.
  EXPECT_EQ(instance_socket_name(1000, folder_), name);
}

// A process that took the socket's name first and takes no connection from it.
class Squatter {
 public:
  // Binds `name` in a child process, as `user` when given, and, when told, fills its backlog with
  // connections of its own.
  Squatter(const std::string& name, std::optional<uid_t> user, bool fill_backlog) {
    int ready[2];
    // bound_ stays false on failure, which the tests assert before going on.
    if (::pipe(ready) != 0 || ::pipe(hold_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold_[1]);
      // Never returns, so the child does not go on into the test code.
      run(name, user, fill_backlog, ready[1]);
    }
    ::close(ready[1]);
    ::close(hold_[0]);
    char bound = 0;
    // Waits for the child's report. The parent has closed its own write end by now, so a child
    // that dies early gives an end of file and bound_ is false.
    bound_ = ::read(ready[0], &bound, 1) == 1 && bound == 'y';
    ::close(ready[0]);
  }
  ~Squatter() {
    ::close(hold_[1]);  // the child ends once it reads the end of the pipe
    // Waiting until the child is gone makes sure that the name is free for the next Squatter.
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool bound() const { return bound_; }

 private:
  // In the child: only calls that are safe after fork. Says 'y' once the name is bound (and the backlog
  // full), 'n' when it cannot be, then waits for the parent.
  [[noreturn]] void run(const std::string& name, std::optional<uid_t> user, bool fill_backlog, int ready) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The first byte of sun_path stays zero, which on Linux puts the name in the abstract
    // namespace, with no file on disk.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // Counts just the zero byte and the name, as further zero bytes would belong to an abstract
    // name.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The group changes first, because after setuid the process may lack the right to change it.
    // Both come before bind and listen, so the socket is the other user's.
    bool ok = (!user || (::setgid(*user) == 0 && ::setuid(*user) == 0)) &&
              ::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(listener, 0) == 0;
    // Clients that connect stay open and are never accepted. Once the queue is full, a
    // non-blocking connect fails with EAGAIN, which is the state wanted; any other error counts as
    // failure.
    for (int filled = 0; ok && fill_backlog && filled < 64; ++filled) {
      const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (::connect(client, reinterpret_cast<const sockaddr*>(&address), length) == 0) continue;
      ok = errno == EAGAIN;
      break;
    }
    const char said = ok ? 'y' : 'n';
    (void)!::write(ready, &said, 1);
    // Blocks until the parent closes its end. _exit then skips the exit handlers and buffers
    // inherited from the test process.
    char ignored;
    (void)!::read(hold_[0], &ignored, 1);
    ::_exit(0);
  }

  pid_t pid_ = -1;
  int hold_[2] = {-1, -1};
  bool bound_ = false;
};

TEST_F(instance_claim, a_connection_that_never_completes_is_no_answer) {
  // The backlog of the name's holder is full: connecting waits for nobody.
  Squatter squatter(instance_socket_name(::getuid(), folder_), std::nullopt, true);
  ASSERT_TRUE(squatter.bound());
  expect_the_locks_to_guard("the one-copy socket is held by a process that accepts no connection");
}

TEST_F(instance_claim, a_process_of_another_user_on_the_name_is_not_asked) {
  // Only root may switch the child to another user.
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* name;
    bool fill_backlog;
    const char* problem;
  };
  // The holder's user comes into play only once a connection is made; with a full backlog none is,
  // so the text speaks of that instead.
  const Case cases[] = {
      {"accepting nothing", false, "the one-copy socket is held by a process of another user"},
      {"its backlog full", true, "the one-copy socket is held by a process that accepts no connection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    fs::create_directories(home_);
    // Destroyed at the end of each turn, which frees the name for the next row.
    Squatter squatter(instance_socket_name(::getuid(), folder_), kNobody, c.fill_backlog);
    ASSERT_TRUE(squatter.bound());
    expect_the_locks_to_guard(c.problem);
  }
}

}  // namespace
