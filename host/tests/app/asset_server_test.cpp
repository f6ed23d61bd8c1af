/*
 * Checks how a request path picks an embedded asset and what is then served for it. AssetTable
 * compresses small texts with Brotli into entries, and two shared tables built from it feed most
 * of the tests. Two tests compare only the chosen key; the others serve the asset and compare its
 * body, content type and policy, or expect nothing when the page is missing or the stream does not
 * fit its record.
 */
#include "app/asset_server.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarnivo::app::EmbeddedAsset;

// A table of small assets, compressed as the build compresses the real ones.
class AssetTable {
 public:
  AssetTable(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [key, content] : files) {
      std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
      // Goes in as the room in the buffer and comes back as the number of bytes written, to which
      // the buffer is then cut.
      std::size_t size = out.size();
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, content.size(),
                            reinterpret_cast<const std::uint8_t*>(content.data()), &size, out.data());
      out.resize(size);
      keys_.push_back(key);
      streams_.push_back(std::move(out));
      sizes_.push_back(content.size());
    }
    // A second pass, once the three vectors have stopped growing: an entry refers to bytes they
    // own, and a later push_back could move what it points at.
    for (std::size_t i = 0; i < keys_.size(); ++i) assets_.push_back({keys_[i], streams_[i], sizes_[i], kHashes});
  }
  std::span<const EmbeddedAsset> assets() const { return assets_; }

  // Every asset carries them here: only a page is served with them.
  static constexpr std::string_view kHashes[] = {"'sha256-a'", "'sha256-b'"};

 private:
  std::vector<std::string> keys_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::vector<std::size_t> sizes_;
  std::vector<EmbeddedAsset> assets_;
};

// Built on first use and kept until the program ends, so the spans taken from it stay valid in
// every test.
const AssetTable& shipped_layout() {
  static const AssetTable table{{"/index.html", "<!DOCTYPE html><p>page</p>"}, {"/host-bridge.js", "var bridge;"}};
  return table;
}

// Extra entries that the shipped table lacks, to tell the fallbacks apart.
const AssetTable& layout_with_folders() {
  static const AssetTable table{{"/index.html", "page"},
                                {"/guide.html", "guide as file"},
                                {"/guide/index.html", "guide as folder"},
                                {"/help/index.html", "help folder"}};
  return table;
}

struct Case {
  const char* request;
  const char* key;
};

// The query and fragment are dropped before the lookup, letter case counts and ".." is not
// resolved; a path that matches nothing gets the page.
TEST(asset_server, resolves_request_paths_of_the_shipped_table) {
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},
      {"/host-bridge.js", "/host-bridge.js"},
      {"/host-bridge.js?v=2", "/host-bridge.js"},
      {"/host-bridge.js#top", "/host-bridge.js"},
      {"/host-bridge.js?a=1#b", "/host-bridge.js"},
      {"/?profile=p1", "/index.html"},
      {"/#dashboard", "/index.html"},
      {"/host-bridge", "/index.html"},
      {"/Host-Bridge.js", "/index.html"},
      {"/missing.png", "/index.html"},
      {"/deep/missing/path/", "/index.html"},
      {"/../host-bridge.js", "/index.html"},
  };
  for (const auto& [request, key] : cases) {
    SCOPED_TRACE(request);
    EXPECT_EQ(tarnivo::app::resolve_asset_key(shipped_layout().assets(), request), key);
  }
}

// "/guide" could name both the file and the folder, and the file wins; "/help" has no
// "/help.html", so its folder index answers. With a trailing slash, "/guide/" matches neither and
// falls back to the page.
TEST(asset_server, tries_the_path_then_html_then_folder_index) {
  const Case cases[] = {
      {"/guide", "/guide.html"},
      {"/guide.html", "/guide.html"},
      {"/guide/", "/index.html"},
      {"/guide/index.html", "/guide/index.html"},
      {"/help", "/help/index.html"},
      {"/help?x#y", "/help/index.html"},
      {"/helpdesk", "/index.html"},
  };
  for (const auto& [request, key] : cases) {
    SCOPED_TRACE(request);
    EXPECT_EQ(tarnivo::app::resolve_asset_key(layout_with_folders().assets(), request), key);
  }
}

TEST(asset_server, serves_decompressed_bytes_with_the_content_type_and_policy_of_the_asset_served) {
  struct Served {
    const char* request;
    const char* type;
    const char* body;
    const char* policy;  // the page alone runs the scripts of its origin and its own inline ones
  };
  const char* const page_policy = "script-src 'self' 'sha256-a' 'sha256-b'";
  const Served cases[] = {
      {"/", "text/html", "<!DOCTYPE html><p>page</p>", page_policy},
      {"/nowhere.js", "text/html", "<!DOCTYPE html><p>page</p>", page_policy},
      {"/host-bridge.js?x=1", "text/javascript", "var bridge;", ""},
  };
  for (const auto& [request, type, body, policy] : cases) {
    SCOPED_TRACE(request);
    const auto served = tarnivo::app::serve_asset(shipped_layout().assets(), request);
    // Ends the test here when nothing was served, since the lines below dereference the result.
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->content_type, type);
    EXPECT_EQ(served->body, body);
    EXPECT_EQ(served->content_security_policy, policy);
  }
}

TEST(asset_server, serves_nothing_without_a_page_or_from_a_corrupt_stream) {
  // Without "/index.html" even the last fallback has nothing to give.
  const AssetTable no_page{{"/host-bridge.js", "var bridge;"}};
  EXPECT_FALSE(tarnivo::app::serve_asset(no_page.assets(), "/").has_value());

  const std::uint8_t garbage[] = {1, 2, 3, 4, 5};
  const EmbeddedAsset corrupt[] = {{"/index.html", garbage, 10, {}}};
  EXPECT_FALSE(tarnivo::app::serve_asset(corrupt, "/").has_value());

  // A valid stream whose recorded size is wrong is refused too.
  auto wrong_size = shipped_layout().assets()[0];
  // Changes a copy, so the shared table keeps its true size: the page has 26 bytes and this record
  // says 25.
  wrong_size.size -= 1;
  const EmbeddedAsset short_record[] = {wrong_size};
  EXPECT_FALSE(tarnivo::app::serve_asset(short_record, "/").has_value());
}

}  // namespace
