/*
 * Runs a table of URIs through origin_of and path_of and compares both results as whole strings,
 * so a host that merely begins with "localhost" keeps its own origin.
 */
#include "app/uri_parts.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* uri;
  const char* origin;
  const char* path;
};

TEST(uri_parts, splits_origin_and_path) {
  const Case cases[] = {
      {"tarnivo://localhost/index.html", "tarnivo://localhost", "/index.html"},
      {"tarnivo://localhost/", "tarnivo://localhost", "/"},
      {"tarnivo://localhost", "tarnivo://localhost", ""},
      {"tarnivo://localhost?x=1", "tarnivo://localhost", "?x=1"},
      {"tarnivo://localhost/a/b.js?v=2#top", "tarnivo://localhost", "/a/b.js?v=2#top"},
      {"TARNIVO://localhost/", "tarnivo://localhost", "/"},
      {"https://example.org:8443/x", "https://example.org:8443", "/x"},
      {"tarnivo://localhost.evil.example/", "tarnivo://localhost.evil.example", "/"},
      {"about:blank", "about:", "blank"},
      {"file:///home/u/backup.json", "file://", "/home/u/backup.json"},
      {"", "", ""},
      {"/index.html", "", "/index.html"},
  };
  for (const auto& [uri, origin, path] : cases) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(tarnivo::app::origin_of(uri), origin);
    EXPECT_EQ(tarnivo::app::path_of(uri), path);
  }
}

}  // namespace
