#pragma once
// What the window tells the user when a download has ended: the file's name and the folder it went to, or
// that it failed and why. Plain text only: a file name is never read as markup.

#include <string>  // std::string

namespace tarnivo::app {

/// How a download ended.
enum class DownloadOutcome {
  kSaved,             // the file is in the folder
  kNoDestination,     // no file could be made in the folder (the folder cannot be made, no free name)
  kSourceUnreadable,  // the page's data could not be read
  kNotWritten,        // writing the file failed
  kCancelled,         // stopped before the end
};

/// A download that has ended, as the notice tells it.
struct DownloadEnd {
  DownloadOutcome outcome = DownloadOutcome::kSaved;
  std::string file_name;  // the name it was saved under, or would have been
  std::string folder;     // the download folder, as shown to the user
};

/// The notice's text: "Téléchargé : <name>" and, on a second line, "dans <folder>"; after a failure
/// "Échec du téléchargement : <name> (<reason>)".
std::string download_notice_text(const DownloadEnd& end);

/// Whether the notice offers to open the folder: only when the file is in it.
inline bool offers_folder(const DownloadEnd& end) { return end.outcome == DownloadOutcome::kSaved; }

}  // namespace tarnivo::app
