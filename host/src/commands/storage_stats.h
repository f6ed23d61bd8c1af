#pragma once
// Storage statistics of one profile's attachment folder.

#include <cstdint>      // std::uint64_t
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "dispatch.h"
#include "result.h"

namespace tarnivo::commands {

/// The answer of get_storage_stats. The members are in the order of the keys in the JSON answer.
struct StorageStats {
  std::uint64_t total_files = 0;       // regular files directly in the profile's attachment folder
  std::uint64_t total_size_bytes = 0;  // the sum of their sizes
  std::string attachments_path;        // attachments/<profileId> under the data folder
  std::string data_path;               // the data folder

  bool operator==(const StorageStats&) const = default;
};

/// The record as compact JSON, keys in their fixed order.
std::string storage_stats_json(const StorageStats& stats);

/// Counts the regular files (not folders, not symbolic links) directly in the profile's attachment folder,
/// which is not created; `attachments` and the data folder are.
Result<StorageStats> get_storage_stats(const AppHandle& app, std::string_view profile_id);

}  // namespace tarnivo::commands
