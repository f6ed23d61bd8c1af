#include "keys/seal_key_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "keys/key_file.h"

namespace {

namespace fs = std::filesystem;
using tarnivo::keys::create_key_file;
using tarnivo::keys::random_seal_key;
using tarnivo::keys::read_key_file;
using tarnivo::keys::resolve_seal_key;
using tarnivo::keys::seal_key_to_text;
using tarnivo::keys::SecretStore;
using tarnivo::keys::StoreLookup;
using State = StoreLookup::State;

// A secret store in memory: answering or not, accepting writes or not, counting them.
struct FakeStore {
  bool answers = true;
  bool accepts = true;
  std::optional<std::string> held;
  int writes = 0;

  SecretStore access() {
    return {.lookup =
                [this] {
                  if (!answers) return StoreLookup{.state = State::unavailable, .secret = {}};
                  if (!held) return StoreLookup{.state = State::absent, .secret = {}};
                  return StoreLookup{.state = State::found, .secret = *held};
                },
            .store =
                [this](const std::string& secret) {
                  ++writes;
                  if (!answers || !accepts) return false;
                  held = secret;
                  return true;
                }};
  }
};

class SealKeySource : public ::testing::Test {
 protected:
  SealKeySource() {
    std::string pattern = (fs::temp_directory_path() / "tarnivo-source-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~SealKeySource() override { fs::remove_all(root_); }
  fs::path folder() const { return root_ / "keys"; }
  bool file_exists() const { return fs::exists(folder() / "seal.key"); }

  fs::path root_;
  FakeStore store_;
};

TEST_F(SealKeySource, NewKeyGoesToTheStoreWhenItAnswersAndStaysThere) {
  const auto first = resolve_seal_key(store_.access(), folder());
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(store_.held, seal_key_to_text(first.value()));
  EXPECT_FALSE(file_exists()) << "the key must not also lie in a file";
  const auto again = resolve_seal_key(store_.access(), folder());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), first.value());
  EXPECT_EQ(store_.writes, 1);
}

TEST_F(SealKeySource, WithoutAStoreTheKeyFileIsUsed) {
  for (bool answers_but_refuses : {false, true}) {
    fs::remove_all(folder());
    store_ = FakeStore{.answers = answers_but_refuses, .accepts = false, .held = {}, .writes = 0};
    const auto first = resolve_seal_key(store_.access(), folder());
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_TRUE(file_exists());
    EXPECT_EQ(read_key_file(folder()).value(), first.value());
    const auto again = resolve_seal_key(store_.access(), folder());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), first.value());
  }
}

TEST_F(SealKeySource, AKeyFileFromBeforeTheStoreAnsweredStaysInUse) {
  const auto from_file = random_seal_key();
  ASSERT_TRUE(create_key_file(folder(), from_file).ok());
  const auto resolved = resolve_seal_key(store_.access(), folder());
  ASSERT_TRUE(resolved.ok());
  EXPECT_EQ(resolved.value(), from_file);
  EXPECT_EQ(store_.writes, 0);
}

TEST_F(SealKeySource, TheStoresKeyComesFirstAndADamagedOneIsReplaced) {
  const auto stored = random_seal_key();
  store_.held = seal_key_to_text(stored);
  ASSERT_TRUE(create_key_file(folder(), random_seal_key()).ok());
  EXPECT_EQ(resolve_seal_key(store_.access(), folder()).value(), stored);

  fs::remove_all(folder());
  store_.held = "damaged";
  const auto replaced = resolve_seal_key(store_.access(), folder());
  ASSERT_TRUE(replaced.ok());
  EXPECT_EQ(store_.held, seal_key_to_text(replaced.value()));
}

TEST_F(SealKeySource, AnUnwritableKeyFolderIsAFailure) {
  std::ofstream(root_ / "keys") << "a file where the folder should be";
  store_.answers = false;
  const auto resolved = resolve_seal_key(store_.access(), root_ / "keys" / "inner");
  ASSERT_FALSE(resolved.ok());
  EXPECT_TRUE(resolved.error().starts_with("Cannot")) << resolved.error();
}

}  // namespace
