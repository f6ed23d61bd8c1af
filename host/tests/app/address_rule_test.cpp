#include "app/address_rule.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* address;
  bool openable;
};

TEST(address_rule, opens_web_mail_and_telephone_addresses_only) {
  const Case cases[] = {
      {"https://www.example.org/path?q=1", true},
      {"http://example.org", true},
      {"mailto:juriste@example.fr", true},
      {"tel:0123456789", true},
      {"https://_x", true},
      {"https://a", true},
      // the prefix must be followed at once by a letter, digit or underscore
      {"https://", false},
      {"mailto:", false},
      {"tel:", false},
      {"https:// example.org", false},
      {"https:///example.org", false},
      {"tel:+33123456789", false},
      {"mailto:%20a@b.fr", false},
      // other schemes, and prefixes written otherwise
      {"HTTPS://example.org", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tarnivo://localhost/index.html", false},
      {"blob:tarnivo://localhost/1234", false},
      {" https://example.org", false},
      {"", false},
  };
  for (const auto& [address, openable] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(tarnivo::app::is_openable_address(address), openable);
  }
}

TEST(address_rule, the_assistant_application_address_is_its_scheme_alone) {
  const Case cases[] = {
      {"ms-copilot:", true},
      {"ms-copilot:prompt", false},
      {"ms-copilot://x", false},
      {"MS-COPILOT:", false},
      {" ms-copilot:", false},
      {"ms-copilot", false},
      {"https://copilot.microsoft.com/", false},
      {"", false},
  };
  for (const auto& [address, openable] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(tarnivo::app::is_assistant_app_address(address), openable);
  }
  // The web rule does not take it: only the opener command asks for both.
  EXPECT_FALSE(tarnivo::app::is_openable_address("ms-copilot:"));
}

}  // namespace
