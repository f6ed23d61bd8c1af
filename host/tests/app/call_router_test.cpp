/*
 * Sends named commands through a router built from four facilities and a small application
 * handler, and compares the ok flag and the exact answer or error text. The fixture's opener and
 * handler append to two vectors, so a test can tell which calls got past the router and which were
 * settled before. The last two tests need no router: they hand facility declarations to
 * check_facility, which returns nothing for a declaration that fits and a problem text for one
 * that does not.
 */
#include "app/call_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/embedded_assets.h"
#include "app/facilities.h"

namespace {

using tarnivo::app::Answer;
using tarnivo::app::CallArgs;
using tarnivo::commands::BytesArgs;
using tarnivo::commands::JsonArgs;

constexpr const char* kOwnOrigin = "tarnivo://localhost";

// The router as the host assembles it, with an opener that records instead of launching, and an
// application handler that knows one command.
class Router : public ::testing::Test {
 protected:
  Router() : context_(tarnivo::app::build_app_context(tarnivo::app::embedded_assets())) {
    std::vector<tarnivo::app::Facility> facilities = {
        tarnivo::app::core_facility(), tarnivo::app::file_dialog_facility(), tarnivo::app::file_access_facility(),
        tarnivo::app::opener_facility([this](const std::string& address) -> std::optional<std::string> {
          // Recorded before the outcome is decided, so an address whose launch fails still appears
          // in opened_.
          opened_.push_back(address);
          // An address containing "fail" yields an error text, which comes back after "cannot open
          // <address>: "; nullopt stands for a launch that worked.
          if (address.find("fail") != std::string::npos) return std::string("no handler");
          return std::nullopt;
        })};
    router_.emplace(std::move(facilities),
                    [this](std::string_view name, const CallArgs&) -> std::optional<Answer> {
                      // Noted whether or not the name is known, so handled_ shows which calls got
                      // as far as the handler.
                      handled_.emplace_back(name);
                      // The value is JSON text: a string whose content is {}. Returning nullopt
                      // instead tells the router that no such command exists, which it reports as
                      // "not found".
                      if (name == "load_database") return Answer{true, "\"{}\""};
                      return std::nullopt;
                    },
                    context_);
  }

  Answer call(const char* command, CallArgs args = JsonArgs{"{}"}, const char* origin = kOwnOrigin) {
    return router_->route(command, args, origin);
  }

  // The test that switches the opener off changes this object after the router is built and
  // expects the next call to obey, so the router has to work from this object and not from a copy.
  // Declared before router_, it is also destroyed after it.
  tarnivo::app::AppContext context_;
  std::optional<tarnivo::app::CallRouter> router_;
  std::vector<std::string> opened_;
  std::vector<std::string> handled_;
};

struct Case {
  const char* command;
  const char* args;
  bool ok;
  const char* value;  // the JSON answer, or the exact error text
};

TEST_F(Router, answers_each_name_by_permission_list_then_dispatcher) {
  // Two refusals are kept apart: a declared name that is not granted is "not allowed", an
  // undeclared one is "not found". "Load_Database" shows that case counts, and the empty name
  // leaves two blanks in its message.
  const Case cases[] = {
      {"window:title", "{}", true, "\"Tarnivo\""},
      {"app:name", "{}", true, "\"Tarnivo\""},
      {"app:version", "{}", true, "\"1.0.0\""},
      {"app:identifier", "{}", true, "\"com.tarnivo.app\""},
      {"load_database", "{\"profileId\":\"p1\"}", true, "\"{}\""},
      // known to the framework, not granted
      {"fs:write_file", "{\"path\":\"/tmp/x\"}", false, "command fs:write_file not allowed by the permission list"},
      {"fs:read_dir", "{}", false, "command fs:read_dir not allowed by the permission list"},
      {"dialog:save", "{}", false, "command dialog:save not allowed by the permission list"},
      {"dialog:open", "{}", false, "command dialog:open not allowed by the permission list"},
      {"opener:open_path", "{\"path\":\"/tmp\"}", false, "command opener:open_path not allowed by the permission list"},
      // no command of that name anywhere
      {"fs:no_such_command", "{}", false, "command fs:no_such_command not found"},
      {"no_such_command", "{}", false, "command no_such_command not found"},
      {"Load_Database", "{}", false, "command Load_Database not found"},
      {"", "{}", false, "command  not found"},
  };
  for (const auto& [command, args, ok, value] : cases) {
    SCOPED_TRACE(command);
    const auto answer = call(command, JsonArgs{args});
    EXPECT_EQ(answer.ok, ok);
    EXPECT_EQ(answer.value, value);
  }
  // opener:open_path came with a path but was refused, so nothing may have been recorded.
  EXPECT_TRUE(opened_.empty());
}

TEST_F(Router, framework_names_never_reach_the_dispatcher) {
  // The answers are dropped on purpose: one of these names is granted and three are refused, and
  // neither kind may fall through to the handler.
  for (const char* name : {"window:title", "fs:write_file", "dialog:save", "opener:open_path"}) call(name);
  EXPECT_TRUE(handled_.empty());
  // Shows that the handler is reachable at all; without this the empty list above would prove
  // little.
  call("no_such_command");
  EXPECT_EQ(handled_, std::vector<std::string>{"no_such_command"});
}

TEST_F(Router, opener_opens_only_addresses_that_pass_the_rule) {
  const Case cases[] = {
      {"opener:open_url", R"({"url":"https://www.legifrance.gouv.fr/x"})", true, "null"},
      {"opener:open_url", R"({"url":"mailto:avocat@example.fr"})", true, "null"},
      {"opener:open_url", R"({"url":"tel:0123456789"})", true, "null"},
      {"opener:open_url", R"({"url":"ms-copilot:"})", true, "null"},
      {"opener:open_url", R"({"url":"ms-copilot:prompt?text=x"})", false,
       "not allowed to open ms-copilot:prompt?text=x: only web, mail and telephone addresses are opened"},
      {"opener:open_url", R"({"url":"file:///etc/passwd"})", false,
       "not allowed to open file:///etc/passwd: only web, mail and telephone addresses are opened"},
      {"opener:open_url", R"({"url":"https://"})", false,
       "not allowed to open https://: only web, mail and telephone addresses are opened"},
      {"opener:open_url", R"({"url":"https://fail.example"})", false, "cannot open https://fail.example: no handler"},
      {"opener:open_url", R"({})", false, "invalid args `url` for command `opener:open_url`: missing required key url"},
      {"opener:open_url", R"(["https://x.fr"])", false,
       "invalid args `url` for command `opener:open_url`: missing required key url"},
      {"opener:open_url", R"({"url":42})", false,
       "invalid args `url` for command `opener:open_url`: expected a string, found number"},
      {"opener:open_url", "not json", false, "invalid args `url` for command `opener:open_url`: missing required key url"},
  };
  for (const auto& [command, args, ok, value] : cases) {
    // The arguments name the row, since the command is the same in each.
    SCOPED_TRACE(args);
    const auto answer = call(command, JsonArgs{args});
    EXPECT_EQ(answer.ok, ok);
    EXPECT_EQ(answer.value, value);
  }
  // The four launches that worked and the one that failed, in call order; refused addresses must
  // be absent.
  const std::vector<std::string> launched = {"https://www.legifrance.gouv.fr/x", "mailto:avocat@example.fr",
                                             "tel:0123456789", "ms-copilot:", "https://fail.example"};
  EXPECT_EQ(opened_, launched);

  const auto bytes = call("opener:open_url", BytesArgs{{1, 2, 3}});
  EXPECT_FALSE(bytes.ok);
  EXPECT_EQ(bytes.value, "invalid args `url` for command `opener:open_url`: a bytes payload was sent instead of a JSON object");
}

TEST_F(Router, opener_opens_nothing_when_its_setting_is_off) {
  context_.extensions.opener_opens_addresses = false;
  EXPECT_FALSE(call("opener:open_url", JsonArgs{R"({"url":"https://example.org"})"}).ok);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(Router, a_page_from_another_origin_reaches_nothing) {
  // The second origin begins with the host's own and goes on, so a comparison by prefix would let
  // it in.
  for (const char* origin : {"https://evil.example", "tarnivo://localhost.evil.example", "about:", "file://", ""}) {
    SCOPED_TRACE(origin);
    for (const char* command : {"window:title", "load_database", "opener:open_url"}) {
      // One object carries valid arguments for the commands that take some, so only the origin can
      // be the ground for the refusal.
      const auto answer = call(command, JsonArgs{R"({"url":"https://example.org","profileId":"p1"})"}, origin);
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.value, std::string("command ") + command + " not allowed from " + origin);
    }
  }
  EXPECT_TRUE(handled_.empty());
  EXPECT_TRUE(opened_.empty());
}

TEST(check_facility, refuses_malformed_or_clashing_declarations) {
  using tarnivo::app::Facility;
  // The core facility counts as already present, which is what makes window:title "taken" in the
  // last row.
  const std::vector<Facility> others = {tarnivo::app::core_facility()};
  struct Declaration {
    const char* what;
    Facility facility;
    std::optional<std::string> problem;
  };
  // A command name needs exactly one colon with text on both sides. Each faulty row breaks one
  // rule, so its text can be matched exactly.
  const Declaration cases[] = {
      {"well formed", {"extra", {{"extra:go", {}}}}, std::nullopt},
      {"no name", {"", {{"extra:go", {}}}}, "a facility has no name"},
      {"no area", {"extra", {{"go", {}}}}, "facility extra: command name 'go' is not of the form area:command"},
      {"empty area", {"extra", {{":go", {}}}}, "facility extra: command name ':go' is not of the form area:command"},
      {"empty command", {"extra", {{"extra:", {}}}}, "facility extra: command name 'extra:' is not of the form area:command"},
      {"two colons", {"extra", {{"a:b:c", {}}}}, "facility extra: command name 'a:b:c' is not of the form area:command"},
      {"twice", {"extra", {{"extra:go", {}}, {"extra:go", {}}}}, "facility extra: command extra:go twice"},
      {"taken", {"extra", {{"window:title", {}}}}, "facility extra: command window:title taken by core"},
  };
  for (const auto& [what, facility, problem] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(tarnivo::app::check_facility(facility, others), problem);
  }
}

TEST(check_facility, the_host_facilities_fit_together) {
  // Grows by one facility per turn, so each is checked against those before it. Adding comes after
  // the check, as a facility compared with a list that held it already would find its own commands
  // taken.
  std::vector<tarnivo::app::Facility> added;
  for (auto facility : {tarnivo::app::core_facility(), tarnivo::app::file_dialog_facility(),
                        tarnivo::app::file_access_facility(), tarnivo::app::opener_facility({})}) {
    EXPECT_EQ(tarnivo::app::check_facility(facility, added), std::nullopt) << facility.name;
    added.push_back(facility);
  }
}

}  // namespace
