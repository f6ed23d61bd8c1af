#include "commands/name_checks.h"

#include <gtest/gtest.h>

namespace tarnivo::commands {
namespace {

TEST(NameChecksTest, RefusesNamesThatCouldLeaveTheirFolder) {
  struct Case {
    const char* name;
    std::string value;
    bool safe;
  };
  const Case cases[] = {
      {"ordinary id", "p1", true},
      {"default", "default", true},
      {"single dot", "a.b", true},
      {"non-ascii", "pr\xC3\xA9" "f", true},
      {"empty", "", false},
      {"parent", "..", false},
      {"dots inside", "a..b", false},
      {"slash", "a/b", false},
      {"backslash", "a\\b", false},
      {"colon", "c:x", false},
      {"NUL", std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_safe_name(c.value), c.safe);
    const auto profile = check_profile_id(c.value);
    const auto stored = check_stored_name(c.value);
    EXPECT_EQ(profile.has_value(), !c.safe);
    EXPECT_EQ(stored.has_value(), !c.safe);
    if (!c.safe) {
      EXPECT_EQ(profile->text, "Invalid profile id: " + c.value);
      EXPECT_EQ(stored->text, "Invalid stored name: " + c.value);
    }
  }
}

}  // namespace
}  // namespace tarnivo::commands
