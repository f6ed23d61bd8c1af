#include "downloads.h"

#include <filesystem>  // std::filesystem::path
#include <memory>      // std::unique_ptr
#include <optional>    // std::optional

#include <sys/stat.h>  // chmod

#include "app/download_target.h"
#include "commands/private_files.h"

namespace tarnivo::platform {
namespace {

// What the host knows of one download, kept on the download object until it is gone.
struct DownloadRecord {
  DownloadsInProgress* in_progress = nullptr;
  std::filesystem::path folder;
  std::string file_name;                         // empty until the web view has suggested one
  std::string reserved_path;                     // the path reserved in `in_progress`, once chosen
  std::optional<app::DownloadOutcome> failure;  // set when the download failed
};

constexpr char kRecordKey[] = "tarnivo-download";

DownloadRecord& record_of(WebKitDownload* download) {
  return *static_cast<DownloadRecord*>(g_object_get_data(G_OBJECT(download), kRecordKey));
}

std::filesystem::path current_download_folder() {
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return app::download_folder(desktop ? desktop : "", g_get_home_dir());
}

// File names and folders as the user reads them: UTF-8, whatever the file system's encoding.
std::string shown(const std::filesystem::path& path) {
  std::unique_ptr<char, decltype(&g_free)> text(g_filename_display_name(path.c_str()), g_free);
  return text.get();
}

void give_up(WebKitDownload* download, DownloadRecord& record, const std::string& why) {
  g_printerr("download not saved: %s\n", why.c_str());
  record.failure = app::DownloadOutcome::kNoDestination;
  webkit_download_cancel(download);
}

gboolean choose_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  auto& record = record_of(download);
  const std::string suggested = suggested_name ? suggested_name : "";
  record.file_name = app::safe_download_name(suggested);
  const auto path = app::download_destination(record.folder, suggested, [&](const std::string& name) {
    return record.in_progress->paths.contains((record.folder / name).string());
  });
  if (!path.ok()) {
    give_up(download, record, path.error());
    return TRUE;
  }
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.value().c_str(), nullptr, nullptr), g_free);
  if (!uri) {
    give_up(download, record, path.value().string() + " cannot be written as an address");
    return TRUE;
  }
  record.file_name = path.value().filename().string();
  record.reserved_path = path.value().string();
  record.in_progress->paths.insert(record.reserved_path);
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

app::DownloadOutcome outcome_of(const GError* error) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK)) {
    return app::DownloadOutcome::kSourceUnreadable;
  }
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
    return app::DownloadOutcome::kNotWritten;
  }
  return app::DownloadOutcome::kCancelled;
}

void note_failure(WebKitDownload* download, GError* error, gpointer) {
  auto& record = record_of(download);
  // A download the host cancelled itself was reported then, with its own reason.
  if (record.failure) return;
  g_printerr("download failed: %s\n", error->message);
  record.failure = outcome_of(error);
}

// Emitted after a success and after a failure alike.
void report_end(WebKitDownload* download, gpointer) {
  auto& record = record_of(download);
  record.in_progress->paths.erase(record.reserved_path);
  // The web view's processes create files for their owner alone; a download is the user's own copy.
  if (!record.failure && !record.reserved_path.empty()) {
    ::chmod(record.reserved_path.c_str(), commands::user_file_mode());
  }
  if (!record.in_progress->on_end) return;
  const app::DownloadEnd end{
      .outcome = record.failure.value_or(app::DownloadOutcome::kSaved),
      .file_name = record.file_name.empty() ? app::safe_download_name("") : shown(record.file_name),
      .folder = shown(record.folder),
  };
  record.in_progress->on_end(end, record.folder);
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer in_progress) {
  auto record = std::make_unique<DownloadRecord>();
  record->in_progress = static_cast<DownloadsInProgress*>(in_progress);
  record->folder = current_download_folder();
  // The download object owns its record from here on.
  g_object_set_data_full(G_OBJECT(download), kRecordKey, record.release(),
                         [](gpointer data) { delete static_cast<DownloadRecord*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(choose_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(note_failure), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(report_end), nullptr);
}

}  // namespace

void save_downloads_in_download_folder(WebKitWebContext* web_context, DownloadsInProgress& in_progress) {
  g_signal_connect(web_context, "download-started", G_CALLBACK(download_started), &in_progress);
}

}  // namespace tarnivo::platform
