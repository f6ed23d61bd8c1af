/*
 * Passes names through the checks that decide whether they may become part of a path. The checks
 * return an optional error: empty means accepted, and a filled one names the refused value. The
 * first test expects all three checks to agree, the second that stored names are held to a
 * stricter rule than profile ids.
 */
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
  // The accented literal is split because the f after it would otherwise be read as another hex
  // digit. The NUL case needs its explicit length of 3 to keep what follows the NUL.
  const Case cases[] = {
      {"ordinary id", "p1", true},
      {"default", "default", true},
      {"single dot", "a.b", true},
      {"non-ascii", "pr\xC3\xA9" "f", true},
      {"empty", "", false},
      {"the folder itself", ".", false},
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

TEST(NameChecksTest, AStoredNameIsNeverOneOfTheStoresOwnFiles) {
  struct Case {
    const char* name;
    std::string value;
    bool stored_ok;  // every value here is a plain name, fine as a profile id
  };
  // A temporary name needs a leading dot and a suffix of ".tmp-" with eight lower-case hex digits,
  // so the last case passes with its seven. The index names must match whole and in exact case.
  const Case cases[] = {
      {"the index", "_index.json", false},
      {"the index's lock file", "_index.json.lock", false},
      {"a temporary file", ".LIT-1_0a1b2c3d.pdf.tmp-0123abcd", false},
      {"the index's temporary file", "._index.json.tmp-ffffffff", false},
      {"index in other letter case", "_INDEX.json", true},
      {"index name inside a longer name", "LIT-1_index.json", true},
      {"temporary suffix without the leading dot", "a.tmp-0123abcd", true},
      {"temporary suffix with upper-case digits", ".a.tmp-0123ABCD", true},
      {"temporary suffix too short", ".a.tmp-0123abc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(check_profile_id(c.value).has_value());
    const auto stored = check_stored_name(c.value);
    EXPECT_EQ(stored.has_value(), !c.stored_ok);
    if (stored) EXPECT_EQ(stored->text, "Invalid stored name: " + c.value);
  }
}

}  // namespace
}  // namespace tarnivo::commands
