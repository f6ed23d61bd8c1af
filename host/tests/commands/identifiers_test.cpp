/*
 * Checks that ids have the version 4 UUID form for fixed and for random bytes, and that random hex
 * text has exactly the requested length, zero included.
 */
#include "commands/identifiers.h"

#include <gtest/gtest.h>

#include <regex>  // std::regex
#include <set>    // std::set

namespace tarnivo::commands {
namespace {

TEST(IdentifiersTest, SetsTheVersionAndVariantBits) {
  std::array<std::uint8_t, 16> ones;
  ones.fill(0xFF);
  EXPECT_EQ(uuid_v4_text(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  std::array<std::uint8_t, 16> zeros{};
  EXPECT_EQ(uuid_v4_text(zeros), "00000000-0000-4000-8000-000000000000");
  std::array<std::uint8_t, 16> counting;
  // Multiplying by 17 repeats the digit, so byte 6 is 66 and byte 8 is 88. The version replaces
  // the upper digit of byte 6, giving 46; byte 8 already starts with the variant bits 10 and stays
  // 88.
  for (std::uint8_t i = 0; i < 16; ++i) counting[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(uuid_v4_text(counting), "00112233-4455-4677-8899-aabbccddeeff");
}

TEST(IdentifiersTest, NewIdsAreLowerCaseVersion4AndDistinct) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = new_uuid_v4();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(IdentifiersTest, RandomHexHasTheAskedLength) {
  for (std::size_t digits : {0u, 1u, 7u, 8u}) {
    SCOPED_TRACE(digits);
    const std::string hex = random_hex(digits);
    EXPECT_EQ(hex.size(), digits);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarnivo::commands
