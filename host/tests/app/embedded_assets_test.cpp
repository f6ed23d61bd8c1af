/*
 * Compares the assets built into the program with the page files they were made from, read from
 * TARNIVO_PAGE_DIR. Each asset is decompressed and matched byte for byte, and the page's script
 * hash is computed anew from its inline script. The last test looks at single pixels of the window
 * icon in the application context.
 */
#include "app/embedded_assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/app_context.h"
#include "app/asset_decoder.h"
#include "app/script_policy.h"

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which the caller has to check.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(embedded_assets, hold_exactly_the_assembled_page_and_bridge) {
  const auto assets = tarnivo::app::embedded_assets();
  // Must stop the test on failure, since the loop indexes expected by the asset's position.
  ASSERT_EQ(assets.size(), 2u);
  const std::pair<const char*, const char*> expected[] = {{"/index.html", "/index.html"},
                                                          {"/host-bridge.js", "/host-bridge.js"}};
  for (std::size_t i = 0; i < assets.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(assets[i].key, expected[i].first);
    const std::string original = read_file(std::string(TARNIVO_PAGE_DIR) + expected[i].second);
    ASSERT_FALSE(original.empty());
    EXPECT_LT(assets[i].compressed.size(), original.size());
    EXPECT_EQ(tarnivo::app::decompress_asset(assets[i]), original);
  }
}

TEST(embedded_assets, the_page_carries_the_hash_of_its_one_inline_script_and_the_bridge_none) {
  const auto assets = tarnivo::app::embedded_assets();
  ASSERT_EQ(assets.size(), 2u);
  const auto scripts = tarnivo::app::inline_scripts(read_file(std::string(TARNIVO_PAGE_DIR) + "/index.html"));
  ASSERT_EQ(scripts.size(), 1u);
  ASSERT_EQ(assets[0].script_hashes.size(), 1u);
  EXPECT_EQ(assets[0].script_hashes[0], tarnivo::app::script_hash_source(scripts[0]));
  EXPECT_TRUE(assets[1].script_hashes.empty());
}

TEST(embedded_assets, window_icon_is_an_opaque_navy_square_of_32_by_32_rgba) {
  const auto context = tarnivo::app::build_app_context(tarnivo::app::embedded_assets());
  // 32 × 32 pixels of 4 bytes make 4096.
  ASSERT_EQ(context.icon.rgba.size(), 4096u);
  // The corner pixel lies outside the rounded square; a pixel at the middle of the left edge is navy and opaque.
  const auto pixel = [&](int x, int y) { return &context.icon.rgba[static_cast<std::size_t>((y * 32 + x) * 4)]; };
  // Byte 3 of a pixel is its alpha; the corner only has to be less than half opaque.
  EXPECT_LT(pixel(0, 0)[3], 128);
  const auto* edge = pixel(0, 16);
  EXPECT_EQ(edge[3], 255);
  EXPECT_LT(edge[0], 60);
  // Little red and more blue than red is what counts as navy here.
  EXPECT_GT(edge[2], edge[0]);
}

}  // namespace
