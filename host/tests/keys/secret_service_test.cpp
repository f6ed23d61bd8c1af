#include "platform/secret_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "keys/seal_key.h"

namespace {

namespace fs = std::filesystem;
using tarnivo::keys::StoreLookup;

// Runs only under with-secret-service.sh, which starts a Secret Service on a private bus for it.
class SecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("TARNIVO_TEST_SECRET_SERVICE")) GTEST_SKIP() << "no Secret Service was started for this test";
  }
};

TEST_F(SecretService, KeepsTheSealKeyAndTheKeySourceUsesIt) {
  const auto store = tarnivo::platform::desktop_secret_store();
  EXPECT_EQ(store.lookup().state, StoreLookup::State::absent);

  std::string pattern = (fs::temp_directory_path() / "tarnivo-secret-XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  const auto first = tarnivo::keys::resolve_seal_key(store, root / "keys");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_FALSE(fs::exists(root / "keys")) << "with a Secret Service answering, no key file is written";

  const auto found = store.lookup();
  ASSERT_EQ(found.state, StoreLookup::State::found);
  EXPECT_EQ(found.secret, tarnivo::keys::seal_key_to_text(first.value()));

  const auto again = tarnivo::keys::resolve_seal_key(store, root / "keys");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), first.value());
  fs::remove_all(root);
}

}  // namespace
