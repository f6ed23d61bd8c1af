#include "app/instance_claim.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

class instance_claim : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("tarnivo-claim-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    folder_ = home_ / "com.tarnivo.app";
  }
  void TearDown() override { fs::remove_all(home_); }

  tarnivo::app::DataFolderClaim claim() { return claim_data_folder(folder_, "", 300ms); }
  DataFolderHold hold() {
    auto claimed = claim();
    EXPECT_TRUE(std::holds_alternative<DataFolderHold>(claimed)) << "the folder was held already";
    return std::get<DataFolderHold>(std::move(claimed));
  }
  bool running_elsewhere() { return std::holds_alternative<RunningElsewhere>(claim()); }

  fs::path home_;
  fs::path folder_;
};

TEST_F(instance_claim, nothing_done_to_the_folder_lets_a_second_copy_in_while_the_first_holds_it) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> before_first;
    std::function<void(const fs::path& folder)> while_running;
  };
  const auto nothing = [](const fs::path&) {};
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
      {"lock file a folder", [](const fs::path& f) { fs::create_directories(f / "instance.lock"); }, nothing},
      {"data folder a plain file",
       [](const fs::path& f) { std::ofstream(f) << "not a folder"; }, nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    fs::create_directories(home_);
    c.before_first(folder_);
    DataFolderHold first = hold();
    EXPECT_TRUE(first.socket_problem.empty()) << first.socket_problem;
    c.while_running(folder_);
    EXPECT_TRUE(running_elsewhere());
  }
}

TEST_F(instance_claim, the_folder_is_free_again_once_its_holder_lets_go) {
  { DataFolderHold first = hold(); }
  DataFolderHold again = hold();
  EXPECT_TRUE(again.socket && again.lock);
  EXPECT_EQ(tarnivo::app::hold_warning(again), std::nullopt);
}

TEST_F(instance_claim, a_copy_that_holds_only_the_lock_keeps_a_later_start_off) {
  // As a copy that cannot reach this socket does (another network namespace on the same home).
  auto lock = tarnivo::app::take_instance_lock(folder_ / "instance.lock");
  ASSERT_TRUE(lock.ok());
  auto claimed = claim();
  ASSERT_TRUE(std::holds_alternative<RunningElsewhere>(claimed));
  EXPECT_FALSE(std::get<RunningElsewhere>(claimed).brought_forward);
}

TEST_F(instance_claim, a_later_start_passes_its_token_on_and_hears_that_the_window_was_shown) {
  DataFolderHold first = hold();
  std::string received;
  std::thread running_copy([&] {
    const int connection = ::accept(first.socket->fd(), nullptr, nullptr);
    tarnivo::app::RequestReader reader;
    char buffer[64];
    ssize_t got;
    while (reader.state() == tarnivo::app::RequestReader::State::reading &&
           (got = ::recv(connection, buffer, sizeof buffer, 0)) > 0) {
      reader.take(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    if (reader.request()) received = reader.request()->token;
    ::send(connection, "shown\n", 6, MSG_NOSIGNAL);
    ::close(connection);
  });
  auto later = claim_data_folder(folder_, "openbox-1-host-tarnivo-0_TIME5", 5s);
  running_copy.join();
  ASSERT_TRUE(std::holds_alternative<RunningElsewhere>(later));
  EXPECT_TRUE(std::get<RunningElsewhere>(later).brought_forward);
  EXPECT_EQ(std::get<RunningElsewhere>(later).data_folder, folder_);
  EXPECT_EQ(received, "openbox-1-host-tarnivo-0_TIME5");
}

TEST_F(instance_claim, the_socket_name_belongs_to_the_folder_however_its_path_is_spelt) {
  fs::create_directories(home_ / "real" / "share");
  fs::create_directory_symlink(home_ / "real" / "share", home_ / "link");
  const auto name = instance_socket_name(1000, home_ / "real" / "share" / "com.tarnivo.app");
  EXPECT_EQ(instance_socket_name(1000, home_ / "link" / "com.tarnivo.app"), name);
  EXPECT_EQ(instance_socket_name(1000, home_ / "real" / "." / "share" / ".." / "share" / "com.tarnivo.app"), name);
  EXPECT_NE(instance_socket_name(1001, home_ / "real" / "share" / "com.tarnivo.app"), name);
  EXPECT_NE(instance_socket_name(1000, home_ / "real" / "other" / "com.tarnivo.app"), name);
  EXPECT_LT(name.size(), 100u);
}

}  // namespace
