#include "keys/sealing.h"

#include <gtest/gtest.h>

#include <string>

#include "keys/seal_key.h"

namespace {

using tarnivo::keys::open_text;
using tarnivo::keys::random_seal_key;
using tarnivo::keys::seal_key_from_text;
using tarnivo::keys::seal_key_to_text;
using tarnivo::keys::seal_text;

TEST(Sealing, OpensWhatItSealedWithTheSameKey) {
  const auto key = random_seal_key();
  for (const std::string& plain : {std::string(), std::string(R"({"anthropic":"sk-ant-api03-abc","mistral":""})"),
                                  std::string("cl\u00e9 \u00e9t\u00e9 \u2014 \U0001F512"), std::string(70000, 'x'),
                                  std::string("nul\0byte", 8)}) {
    const auto sealed = seal_text(key, plain);
    EXPECT_TRUE(sealed.starts_with("tv1:"));
    EXPECT_EQ(sealed.find(plain.empty() ? "\x01" : plain.substr(0, 8)), std::string::npos) << "sealed text shows the plain one";
    const auto opened = open_text(key, sealed);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, plain);
  }
}

TEST(Sealing, SealingTheSameTextTwiceGivesTwoTexts) {
  const auto key = random_seal_key();
  EXPECT_NE(seal_text(key, "sk-ant-secret"), seal_text(key, "sk-ant-secret"));
}

TEST(Sealing, RefusesForeignDamagedAndPlainTexts) {
  const auto key = random_seal_key();
  const auto other = random_seal_key();
  const auto sealed = seal_text(key, R"({"openai":"sk-proj-123"})");

  std::string flipped = sealed;
  flipped[sealed.size() / 2] = flipped[sealed.size() / 2] == 'A' ? 'B' : 'A';
  const std::string cases[] = {
      sealed.substr(0, sealed.size() - 4),    // cut short
      flipped,                                // one character changed
      sealed + "AAAA",                        // bytes added
      "tv1:",                                 // nothing after the prefix
      "tv1:!!!not base64!!!",                 // not base64
      R"({"openai":"sk-proj-123"})",          // a plain value from before sealing
      "tv2:" + sealed.substr(4),              // unknown form
      "",
  };
  for (const auto& text : cases) EXPECT_FALSE(open_text(key, text).has_value()) << text;
  EXPECT_FALSE(open_text(other, sealed).has_value()) << "opened with another user's key";
}

TEST(SealKey, TextFormRoundTripsAndRejectsWrongLengths) {
  const auto key = random_seal_key();
  const auto text = seal_key_to_text(key);
  EXPECT_EQ(text.size(), 44u);
  EXPECT_EQ(seal_key_from_text(text), key);
  EXPECT_EQ(seal_key_from_text("  " + text + "\n"), key);
  EXPECT_NE(random_seal_key(), key);
  for (const std::string& bad : {std::string(), text.substr(0, 40), text + "AAAA", std::string("not a key at all"),
                                std::string(44, '*')}) {
    EXPECT_FALSE(seal_key_from_text(bad).has_value()) << bad;
  }
}

}  // namespace
