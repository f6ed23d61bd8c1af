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
using tarnivo::app::take_folder_lock;
using tarnivo::app::take_instance_lock;
using LockTaker = tarnivo::commands::Result<tarnivo::app::InstanceLockClaim> (*)(const fs::path&);

class instance_lock : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnivo-lock-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Takes the lock and expects it to be granted.
  InstanceLock take(const fs::path& locked, LockTaker take_lock = take_instance_lock) {
    auto claim = take_lock(locked);
    EXPECT_TRUE(claim.ok()) << (claim.ok() ? "" : claim.error());
    return std::get<InstanceLock>(std::move(claim.value()));
  }
  bool held_elsewhere(const fs::path& locked, LockTaker take_lock = take_instance_lock) {
    auto claim = take_lock(locked);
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
  struct Case {
    const char* name;
    LockTaker take_lock;
    fs::path locked;
  };
  const Case cases[] = {
      {"a lock file", take_instance_lock, folder_ / "instance.lock"},
      {"a folder", take_folder_lock, folder_ / "web"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<InstanceLock> lock = take(c.locked, c.take_lock);
    pid_t child = 0;
    char sleep_path[] = "/bin/sleep";
    char seconds[] = "30";
    char* arguments[] = {sleep_path, seconds, nullptr};
    ASSERT_EQ(posix_spawn(&child, sleep_path, nullptr, nullptr, arguments, environ), 0);
    lock.reset();
    const bool free_again = !held_elsewhere(c.locked, c.take_lock);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(free_again) << "the child process inherited the lock";
  }
}

TEST_F(instance_lock, a_folder_lock_belongs_to_the_folder_whatever_leads_to_it) {
  const auto folder = folder_ / "share" / "tarnivo";  // made by the lock
  {
    InstanceLock lock = take(folder, take_folder_lock);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(held_elsewhere(folder, take_folder_lock));
    fs::create_directory_symlink(folder, folder_ / "link");
    EXPECT_TRUE(held_elsewhere(folder_ / "link", take_folder_lock));
    fs::rename(folder, folder_ / "moved");
    EXPECT_TRUE(held_elsewhere(folder_ / "moved", take_folder_lock));
    EXPECT_FALSE(held_elsewhere(folder, take_folder_lock)) << "a new folder at the old path is another folder";
  }
  InstanceLock again = take(folder_ / "moved", take_folder_lock);
}

TEST_F(instance_lock, a_folder_that_cannot_be_made_is_a_failure) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "plain-file") << "x";
  auto claim = take_instance_lock(folder_ / "plain-file" / "instance.lock");
  ASSERT_FALSE(claim.ok());
  EXPECT_NE(claim.error().find("plain-file"), std::string::npos) << claim.error();
  auto folder_claim = take_folder_lock(folder_ / "plain-file");
  ASSERT_FALSE(folder_claim.ok());
  EXPECT_NE(folder_claim.error().find("plain-file"), std::string::npos) << folder_claim.error();
}

}  // namespace
