/*
 * Checks the French notice shown when a download ends, and whether it offers to open the folder,
 * once for each outcome listed in the table.
 */
#include "app/download_notice.h"

#include <gtest/gtest.h>

namespace {

using tarnivo::app::download_notice_text;
using tarnivo::app::DownloadEnd;
using tarnivo::app::DownloadOutcome;
using tarnivo::app::offers_folder;

TEST(download_notice, tells_where_the_file_went_or_why_it_failed) {
  struct Case {
    DownloadOutcome outcome;
    const char* text;
    bool offers_folder;
  };
  // The folder is offered only after a save. The failures to create or write the file name the
  // folder in their text; an unreadable source and an interruption do not.
  const Case cases[] = {
      {DownloadOutcome::kSaved, "Téléchargé : Décision (1).pdf\ndans /home/u/Téléchargements", true},
      {DownloadOutcome::kNoDestination,
       "Échec du téléchargement : Décision (1).pdf (impossible de créer le fichier dans /home/u/Téléchargements)",
       false},
      {DownloadOutcome::kSourceUnreadable,
       "Échec du téléchargement : Décision (1).pdf (les données n'ont pas pu être lues)", false},
      {DownloadOutcome::kNotWritten,
       "Échec du téléchargement : Décision (1).pdf (le fichier n'a pas pu être écrit dans /home/u/Téléchargements)",
       false},
      {DownloadOutcome::kCancelled, "Échec du téléchargement : Décision (1).pdf (interrompu)", false},
  };
  for (const auto& [outcome, text, offers] : cases) {
    SCOPED_TRACE(text);
    // File name and folder are the same in each row, so only the outcome can change the text.
    const DownloadEnd end{.outcome = outcome, .file_name = "Décision (1).pdf", .folder = "/home/u/Téléchargements"};
    EXPECT_EQ(download_notice_text(end), text);
    EXPECT_EQ(offers_folder(end), offers);
  }
}

}  // namespace
