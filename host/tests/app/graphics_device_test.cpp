/*
 * Checks that has_gpu_render_node finds a render node by file name in a given folder, and answers
 * false when there is none or the folder is missing.
 */
#include "app/graphics_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tarnivo::app::has_gpu_render_node;

TEST(graphics_device, a_render_node_among_the_device_files_means_a_gpu) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    bool expected;
  };
  // The number after "renderD" may vary, but the name has to begin that way: "xrenderD128" does
  // not count.
  const Case cases[] = {
      {"empty folder", {}, false},
      {"display card only (no render node)", {"card0"}, false},
      {"card and render node", {"card0", "renderD128"}, true},
      {"second render node only", {"renderD129"}, true},
      {"look-alike name", {"xrenderD128", "by-path"}, false},
  };
  const fs::path root = fs::temp_directory_path() / ("tarnivo-dri-test-" + std::to_string(::getpid()));
  for (const auto& [what, files, expected] : cases) {
    SCOPED_TRACE(what);
    // Emptied for each row, or files of the row before would count too.
    fs::remove_all(root);
    fs::create_directories(root);
    // Plain empty files are enough, as the answer expected depends on names alone.
    for (const auto& name : files) std::ofstream(root / name) << "";
    EXPECT_EQ(has_gpu_render_node(root), expected);
  }
  fs::remove_all(root);
}

TEST(graphics_device, a_missing_folder_means_no_gpu) {
  EXPECT_FALSE(has_gpu_render_node("/nonexistent-tarnivo-dri-folder"));
}

}  // namespace
