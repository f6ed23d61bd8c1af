#include "app/navigation_rule.h"

#include <gtest/gtest.h>

namespace {

using tarnivo::app::main_frame_response_verdict;
using tarnivo::app::navigation_verdict;
using Cause = tarnivo::app::NavigationCause;
using Verdict = tarnivo::app::NavigationVerdict;

struct Case {
  const char* uri;
  Verdict from_link;    // a link clicked or a form sent
  Verdict from_script;  // a script, a frame's address, a reload
};

TEST(navigation_rule, frames_load_the_own_page_and_the_page_data_only) {
  const Case cases[] = {
      {"tarnivo://localhost/index.html", Verdict::kLoad, Verdict::kLoad},
      {"tarnivo://localhost/", Verdict::kLoad, Verdict::kLoad},
      {"tarnivo://localhost/index.html#top", Verdict::kLoad, Verdict::kLoad},
      // data the page made: a link to it is a download; a frame of the page may show it
      {"blob:tarnivo://localhost/5ce72d87-7fcc-41cd-a1a7-ee9dfd486b5d", Verdict::kDownload, Verdict::kLoad},
      {"data:text/plain,bonjour", Verdict::kDownload, Verdict::kLoad},
      {"DATA:text/html,x", Verdict::kDownload, Verdict::kLoad},
      // the first document of a new frame
      {"about:blank", Verdict::kRefuse, Verdict::kLoad},
      {"about:srcdoc", Verdict::kRefuse, Verdict::kLoad},
      // everything else
      {"about:config", Verdict::kRefuse, Verdict::kRefuse},
      {"blob:https://example.org/5ce72d87", Verdict::kRefuse, Verdict::kRefuse},
      {"blob:tarnivo://localhost.example.org/5ce72d87", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://other/x", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost:8080/", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://user@localhost/", Verdict::kRefuse, Verdict::kRefuse},
      {"https://example.org/", Verdict::kRefuse, Verdict::kRefuse},
      {"http://localhost/", Verdict::kRefuse, Verdict::kRefuse},
      {"file:///etc/hostname", Verdict::kRefuse, Verdict::kRefuse},
      {"file:///home/u/Downloads/backup.json", Verdict::kRefuse, Verdict::kRefuse},
      {"mailto:juriste@example.fr", Verdict::kRefuse, Verdict::kRefuse},
      {"ms-copilot:", Verdict::kRefuse, Verdict::kRefuse},
      {"foo:bar", Verdict::kRefuse, Verdict::kRefuse},
      {"", Verdict::kRefuse, Verdict::kRefuse},
  };
  for (const auto& [uri, from_link, from_script] : cases) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(navigation_verdict(uri, Cause::kLinkOrForm), from_link);
    EXPECT_EQ(navigation_verdict(uri, Cause::kOther), from_script);
  }
}

TEST(navigation_rule, the_main_frame_shows_the_page_under_its_own_address_and_saves_page_data_it_cannot_show) {
  const struct {
    const char* uri;
    Verdict viewable;  // content the web view can show
    Verdict other;     // content it cannot show
  } cases[] = {
      {"tarnivo://localhost/index.html", Verdict::kLoad, Verdict::kLoad},
      {"tarnivo://localhost/", Verdict::kLoad, Verdict::kLoad},
      {"tarnivo://localhost/index.html#fiche", Verdict::kLoad, Verdict::kLoad},
      {"tarnivo://localhost/#fiche?x=1", Verdict::kLoad, Verdict::kLoad},
      // the own origin answers every path, but the main frame shows the page under its own address alone
      {"tarnivo://localhost/host-bridge.js", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost/host-bridge.js#/index.html", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost/other-page", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost/index.html?x=1", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost/?x=1#y", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost/index", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost/index.html/", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost//index.html", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost/%69ndex.html", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://localhost/INDEX.HTML", Verdict::kRefuse, Verdict::kRefuse},
      {"blob:tarnivo://localhost/5ce72d87-7fcc-41cd-a1a7-ee9dfd486b5d", Verdict::kRefuse, Verdict::kDownload},
      {"data:application/octet-stream;base64,JVBERi0=", Verdict::kRefuse, Verdict::kDownload},
      {"about:blank", Verdict::kRefuse, Verdict::kRefuse},
      {"blob:https://example.org/5ce72d87", Verdict::kRefuse, Verdict::kRefuse},
      {"tarnivo://other/x", Verdict::kRefuse, Verdict::kRefuse},
      {"https://example.org/", Verdict::kRefuse, Verdict::kRefuse},
      {"file:///etc/hostname", Verdict::kRefuse, Verdict::kRefuse},
  };
  for (const auto& [uri, viewable, other] : cases) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(main_frame_response_verdict(uri, true), viewable);
    EXPECT_EQ(main_frame_response_verdict(uri, false), other);
  }
}

}  // namespace
