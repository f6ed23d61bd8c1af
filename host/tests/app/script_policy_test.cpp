#include "app/script_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarnivo::app::inline_scripts;
using tarnivo::app::script_hash_source;

TEST(script_policy, finds_the_inline_scripts_of_a_page_as_the_engine_reads_them) {
  const struct {
    const char* what;
    std::string html;
    std::vector<std::string> scripts;
  } cases[] = {
      {"the assembled page's shape", "<head><script>\n(function(){})();\n</script></head><body>"
                                     "<script src=\"host-bridge.js\"></script></body>",
       {"\n(function(){})();\n"}},
      {"several, in order, with attributes", "<script type=\"module\">a</script><p>x</p><SCRIPT defer>b</SCRIPT >",
       {"a", "b"}},
      {"an empty one", "<script></script>", {""}},
      {"src in any spelling, quoted or not", "<script SRC=x.js></script><script\tsrc='y.js' async></script>"
                                            "<script defer src></script>",
       {}},
      {"an attribute that only contains src", "<script data-src=\"x.js\" title='src'>c</script>", {"c"}},
      {"a quoted > in the start tag", "<script title=\"a>b\">d</script>", {"d"}},
      {"markup inside the script", "<script>if (a<b) x = '<p>';</script>", {"if (a<b) x = '<p>';"}},
      {"inside a comment", "<!-- <script>old()</script> --><script>now()</script>", {"now()"}},
      {"not a script element", "<scripts>e</scripts><noscript>f</noscript>", {}},
      {"line breaks as the parser gives them", "<script>a\r\nb\rc\n</script>", {"a\nb\nc\n"}},
      {"unterminated: to the end", "<script>tail", {"tail"}},
  };
  for (const auto& [what, html, scripts] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(inline_scripts(html), scripts);
  }
}

TEST(script_policy, names_a_script_by_the_base64_of_its_sha256) {
  EXPECT_EQ(script_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // The worked example of the Content Security Policy standard.
  EXPECT_EQ(script_hash_source("alert('Hello, world.');"), "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='");
}

}  // namespace
