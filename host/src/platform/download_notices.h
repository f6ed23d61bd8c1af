#pragma once
// Notices that the host draws over the web view when a download has ended: the file's name and its folder,
// with a button that opens the folder, or the failure and its reason. Each goes after a few seconds, or when
// its close button is pressed; none goes while the pointer rests on them, and each gets its full time again
// when the pointer leaves.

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
  static gboolean on_crossing(GtkWidget* area, GdkEventCrossing* crossing, gpointer self);
  static void on_hidden(GtkWidget* area, gpointer self);
  void set_pointer_rests(bool rests);

  GtkWidget* area_ = nullptr;    // the notices' area over the page, shown while it holds one; the overlay owns it
  GtkWidget* column_ = nullptr;  // the notices shown, oldest first, in the area
  bool pointer_rests_ = false;   // on the notices: no countdown runs
};

}  // namespace tarnivo::platform
