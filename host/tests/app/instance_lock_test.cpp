#include "app/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tarnivo::app::HeldElsewhere;
using tarnivo::app::InstanceLock;
using tarnivo::app::take_instance_lock;

class instance_lock : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnivo-lock-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Takes the lock and expects it to be granted.
  InstanceLock take(const fs::path& file) {
    auto claim = take_instance_lock(file);
    EXPECT_TRUE(claim.ok()) << (claim.ok() ? "" : claim.error());
    return std::get<InstanceLock>(std::move(claim.value()));
  }
  bool held_elsewhere(const fs::path& file) {
    auto claim = take_instance_lock(file);
    return claim.ok() && std::holds_alternative<HeldElsewhere>(claim.value());
  }

  fs::path folder_;
};

TEST_F(instance_lock, one_holder_at_a_time_and_free_again_once_released) {
  const auto file = folder_ / "data" / "instance.lock";  // the folder does not exist yet
  {
    InstanceLock first = take(file);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(held_elsewhere(file));
    InstanceLock moved = std::move(first);  // the lock goes with the value
    EXPECT_TRUE(held_elsewhere(file));
  }
  InstanceLock again = take(file);
}

TEST_F(instance_lock, a_program_started_while_it_is_held_does_not_keep_it) {
  const auto file = folder_ / "instance.lock";
  std::optional<InstanceLock> lock = take(file);
  pid_t child = 0;
  char sleep_path[] = "/bin/sleep";
  char seconds[] = "30";
  char* arguments[] = {sleep_path, seconds, nullptr};
  ASSERT_EQ(posix_spawn(&child, sleep_path, nullptr, nullptr, arguments, environ), 0);
  lock.reset();
  const bool free_again = !held_elsewhere(file);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(free_again) << "the child process inherited the lock";
}

TEST_F(instance_lock, a_folder_that_cannot_be_made_is_a_failure) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "plain-file") << "x";
  auto claim = take_instance_lock(folder_ / "plain-file" / "instance.lock");
  ASSERT_FALSE(claim.ok());
  EXPECT_NE(claim.error().find("plain-file"), std::string::npos) << claim.error();
}

}  // namespace
