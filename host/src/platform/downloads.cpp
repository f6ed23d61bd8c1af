#include "downloads.h"

#include <filesystem>  // std::filesystem::path
#include <memory>      // std::unique_ptr

#include "app/download_target.h"

namespace tarnivo::platform {
namespace {

// The key under which a download keeps the path it was given, to free the path when it ends.
constexpr char kPathKey[] = "tarnivo-download-path";

std::filesystem::path current_download_folder() {
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return app::download_folder(desktop ? desktop : "", g_get_home_dir());
}

gboolean choose_destination(WebKitDownload* download, gchar* suggested_name, gpointer in_progress_pointer) {
  auto& in_progress = *static_cast<DownloadsInProgress*>(in_progress_pointer);
  const auto folder = current_download_folder();
  const auto path = app::download_destination(folder, suggested_name ? suggested_name : "",
                                              [&](const std::string& name) {
                                                return in_progress.paths.contains((folder / name).string());
                                              });
  if (!path.ok()) {
    g_printerr("download not saved: %s\n", path.error().c_str());
    webkit_download_cancel(download);
    return TRUE;
  }
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.value().c_str(), nullptr, nullptr), g_free);
  if (!uri) {
    g_printerr("download not saved: %s cannot be written as an address\n", path.value().c_str());
    webkit_download_cancel(download);
    return TRUE;
  }
  in_progress.paths.insert(path.value().string());
  g_object_set_data_full(G_OBJECT(download), kPathKey, g_strdup(path.value().c_str()), g_free);
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void report_failure(WebKitDownload*, GError* error, gpointer) {
  // A cancelled download was reported when it was cancelled.
  if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    g_printerr("download failed: %s\n", error->message);
  }
}

// Emitted after a success and after a failure alike.
void release_path(WebKitDownload* download, gpointer in_progress_pointer) {
  auto& in_progress = *static_cast<DownloadsInProgress*>(in_progress_pointer);
  if (const auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kPathKey))) {
    in_progress.paths.erase(path);
  }
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer in_progress) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(choose_destination), in_progress);
  g_signal_connect(download, "failed", G_CALLBACK(report_failure), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(release_path), in_progress);
}

}  // namespace

void save_downloads_in_download_folder(WebKitWebContext* web_context, DownloadsInProgress& in_progress) {
  g_signal_connect(web_context, "download-started", G_CALLBACK(download_started), &in_progress);
}

}  // namespace tarnivo::platform
