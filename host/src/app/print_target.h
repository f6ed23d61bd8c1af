#pragma once
// Where a print to a file is offered to go: a PDF in the user's documents folder, named after the printed
// document's title, never over an existing file. Plain functions, so the choice is tested without a display;
// the web-view layer asks them when the page opens the print dialog.

#include <filesystem>   // std::filesystem::path
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "commands/result.h"

namespace tarnivo::app {

/// The documents folder: the desktop's documents directory (`desktop_documents_dir`, as the XDG user
/// directories give it; empty when unset) when it is an absolute path, else the home folder.
std::filesystem::path documents_folder(std::string_view desktop_documents_dir, const std::filesystem::path& home);

/// The PDF file name for a document titled `title`: the title without surrounding white space and leading
/// dots (no hidden file), made one plain file name as a download name is (app/download_target.h), followed by
/// ".pdf" unless it ends so already (in any letter case); a title left empty gives "Tarnivo.pdf".
std::string print_file_name(std::string_view title);

/// The path offered for the print of a document titled `title` in `folder`: creates the folder with its
/// parents when missing, with the user's usual modes, and picks the first name no existing file uses
/// ("Fiche LIT-0001 (1).pdf"…).
/// Fails with the reason when the folder cannot be made.
commands::Result<std::filesystem::path> print_destination(const std::filesystem::path& folder,
                                                          std::string_view title);

}  // namespace tarnivo::app
