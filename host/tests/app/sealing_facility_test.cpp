#include "app/sealing_facility.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/embedded_assets.h"
#include "keys/seal_key.h"

namespace {

using tarnivo::app::Answer;
using tarnivo::app::CallRouter;
using tarnivo::commands::BytesArgs;
using tarnivo::commands::Failure;
using tarnivo::commands::JsonArgs;
using tarnivo::commands::Result;
using tarnivo::keys::SealKey;

constexpr const char* kOwnOrigin = "tarnivo://localhost";

// The router with the sealing facility, over a key source that counts its calls and can be made to fail.
class Sealing : public ::testing::Test {
 protected:
  Sealing() : context_(tarnivo::app::build_app_context(tarnivo::app::embedded_assets())) { make_router(); }

  void make_router() {
    std::vector<tarnivo::app::Facility> facilities = {tarnivo::app::sealing_facility([this]() -> Result<SealKey> {
      ++key_requests_;
      if (key_fails_) return Failure{"Cannot write the key file: Permission denied"};
      return key_;
    })};
    router_.emplace(std::move(facilities), nullptr, context_);
  }

  Answer call(const std::string& command, const std::string& args) const {
    return router_->route(command, JsonArgs{args}, kOwnOrigin);
  }
  Answer seal(const std::string& text) const { return call("keys:seal", nlohmann::json{{"text", text}}.dump()); }
  Answer open(const std::string& sealed) const { return call("keys:open", nlohmann::json{{"sealed", sealed}}.dump()); }
  static std::string text_of(const Answer& answer) { return nlohmann::json::parse(answer.value).get<std::string>(); }

  tarnivo::app::AppContext context_;
  std::optional<CallRouter> router_;
  SealKey key_ = tarnivo::keys::random_seal_key();
  bool key_fails_ = false;
  int key_requests_ = 0;
};

TEST_F(Sealing, BothCommandsAreGrantedByThePermissionList) {
  EXPECT_TRUE(context_.permissions.grants("keys:seal"));
  EXPECT_TRUE(context_.permissions.grants("keys:open"));
}

TEST_F(Sealing, ASealedTextOpensAndHidesThePlainOne) {
  const std::string keys = R"({"anthropic":"sk-ant-api03-XYZ","openai":"","google":"AIzaSy","mistral":""})";
  const auto sealed = seal(keys);
  ASSERT_TRUE(sealed.ok) << sealed.value;
  EXPECT_EQ(sealed.value.find("sk-ant"), std::string::npos);
  const auto opened = open(text_of(sealed));
  ASSERT_TRUE(opened.ok) << opened.value;
  EXPECT_EQ(text_of(opened), keys);
  EXPECT_EQ(key_requests_, 1) << "the key is asked for once per run";
}

TEST_F(Sealing, TextsThatCannotBeOpenedAreRefused) {
  const auto sealed = text_of(seal("secret"));
  key_ = tarnivo::keys::random_seal_key();  // another user, or a lost secret
  make_router();
  for (const std::string& text : {sealed, std::string(R"({"openai":"sk-1"})"), std::string("tv1:AAAA")}) {
    const auto opened = open(text);
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(opened.value.starts_with("cannot open the sealed text: ")) << opened.value;
  }
}

TEST_F(Sealing, MalformedArgumentsAreRefusedByName) {
  const struct {
    const char* command;
    const char* args;
    const char* refusal;
  } cases[] = {
      {"keys:seal", "{}", "invalid args `text` for command `keys:seal`: missing required key text"},
      {"keys:seal", R"({"text":5})", "invalid args `text` for command `keys:seal`: expected a string, found number"},
      {"keys:open", R"({"text":"x"})", "invalid args `sealed` for command `keys:open`: missing required key sealed"},
      {"keys:open", "not json", "invalid args `sealed` for command `keys:open`: missing required key sealed"},
  };
  for (const auto& c : cases) {
    const auto answer = call(c.command, c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, c.refusal);
  }
  const auto bytes = router_->route("keys:seal", BytesArgs{{1, 2}}, kOwnOrigin);
  EXPECT_EQ(bytes.value, "invalid args `text` for command `keys:seal`: a bytes payload was sent instead of a JSON object");
  EXPECT_FALSE(router_->route("keys:open", JsonArgs{R"({"sealed":"x"})"}, "https://example.com").ok);
}

TEST_F(Sealing, AKeyThatCannotBeHadIsReportedAndAskedForAgain) {
  key_fails_ = true;
  const auto failed = seal("secret");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, "cannot seal the text: Cannot write the key file: Permission denied");
  key_fails_ = false;
  EXPECT_TRUE(seal("secret").ok);
  EXPECT_EQ(key_requests_, 2);
}

}  // namespace
