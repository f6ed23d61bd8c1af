/*
 * Words the end of a download for the user in French, the outcome alone choosing between the
 * success text and the failure text.
 */
#include "download_notice.h"

namespace tarnivo::app {
namespace {

std::string failure_reason(const DownloadEnd& end) {
  switch (end.outcome) {
    case DownloadOutcome::kNoDestination:
      return "impossible de créer le fichier dans " + end.folder;
    case DownloadOutcome::kSourceUnreadable:
      return "les données n'ont pas pu être lues";
    case DownloadOutcome::kNotWritten:
      return "le fichier n'a pas pu être écrit dans " + end.folder;
    case DownloadOutcome::kCancelled:
      return "interrompu";
    case DownloadOutcome::kSaved:
      // download_notice_text returns before asking for a reason here, so a saved download never
      // shows empty parentheses.
      break;
  }
  return {};
}

}  // namespace

std::string download_notice_text(const DownloadEnd& end) {
  if (end.outcome == DownloadOutcome::kSaved) return "Téléchargé : " + end.file_name + "\ndans " + end.folder;
  return "Échec du téléchargement : " + end.file_name + " (" + failure_reason(end) + ")";
}

}  // namespace tarnivo::app
