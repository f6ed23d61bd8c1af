#pragma once
// Notices that the host draws over the web view when a download has ended: the file's name and its folder,
// with a button that opens the folder, or the failure and its reason. Each goes after a few seconds, or when
// its close button is pressed.

#include <gtk/gtk.h>

#include <filesystem>  // std::filesystem::path

#include "app/download_notice.h"

namespace tarnivo::platform {

class DownloadNotices {
 public:
  /// Puts the web view into an overlay that shows the notices above its bottom edge; returns the overlay, to
  /// take the view's place in the window.
  GtkWidget* wrap(GtkWidget* view);

  /// Shows the notice of a download that has ended (in `folder`), below those still shown.
  void show(const app::DownloadEnd& end, const std::filesystem::path& folder);

 private:
  GtkWidget* column_ = nullptr;  // the notices shown, oldest first; the overlay owns it
};

}  // namespace tarnivo::platform
