#pragma once
// Downloads that the page starts (a link with a download name to an object or data address, or anything the
// web view cannot show): saved into the user's download folder under the page's name, never over an existing
// file, and reported when they end. The choice itself is app/download_target.h; this is its wiring into the
// web view.

#include <webkit2/webkit2.h>

#include <filesystem>  // std::filesystem::path
#include <functional>  // std::function
#include <set>         // std::set
#include <string>      // std::string

#include "app/download_notice.h"

namespace tarnivo::platform {

/// The downloads of the web context. Lives as long as the web context.
struct DownloadsInProgress {
  /// The paths that downloads still running write to, so that two downloads of the same name started before
  /// the first has created its file do not choose the same path.
  std::set<std::string> paths;
  /// Told of each download once it has ended, saved or not, with the folder it went to.
  std::function<void(const app::DownloadEnd&, const std::filesystem::path& folder)> on_end;
};

/// From now on every download of the web context is saved into the download folder.
void save_downloads_in_download_folder(WebKitWebContext* web_context, DownloadsInProgress& in_progress);

}  // namespace tarnivo::platform
