#pragma once
// Who may read what the host writes. The department's files (the mirror, the attachments, the index, the web
// view's storage) are readable by their owner alone; the copies the user asks for (downloads, printed PDFs,
// exported attachments) get the modes of the user's other files.

#include <sys/types.h>  // mode_t

#include <filesystem>  // std::filesystem::path

#include "result.h"

namespace tarnivo::commands {

inline constexpr mode_t kPrivateFolderMode = 0700;
inline constexpr mode_t kPrivateFileMode = 0600;

/// Sets the process's file-mode creation mask to 077, so that whatever this process and the programs it starts
/// afterwards create is their owner's alone (the web view's own processes write its storage), and remembers
/// the mask it replaces. Call at start, before any other thread or child process exists.
void make_new_files_private();

/// The mode for a file that is the user's own copy: 0666 less the mask the user gave the process (the one
/// make_new_files_private replaced, else the current one).
mode_t user_file_mode();

/// Makes an existing folder readable by its owner alone (0700); a missing folder is no failure. A symbolic
/// link in its place is no failure either, and changes nothing: the folder it points to keeps its mode.
Status make_folder_private(const std::filesystem::path& folder);

}  // namespace tarnivo::commands
