#pragma once
// The mode of a printed PDF. The web view's processes, which write it, create files for their owner alone; a
// PDF that a print created is the user's own copy and gets the user's usual mode. Nothing else does: a file
// the user chose to overwrite keeps its mode (as a replaced file does elsewhere), no symbolic link is followed,
// and a print to a printer touches no file. Plain functions, tested without a display; the web-view layer
// calls them when the print dialog is answered and when the print ends.

#include <sys/types.h>  // mode_t

#include <filesystem>  // std::filesystem::path
#include <optional>    // std::optional

#include "commands/result.h"

namespace tarnivo::app {

/// The output of a print to a file as it stood when the print dialog was answered, before anything was written.
struct PrintFileOutput {
  std::filesystem::path path;
  bool existed = false;  // something was there: a file, a folder, a symbolic link (even a dangling one)
};

/// Looks at the output `path` that the print dialog was answered with.
PrintFileOutput print_file_output(const std::filesystem::path& path);

/// After a print ends: gives `mode` to the file that the print created at `output`. Does nothing for a print
/// that was not to a file (no `output`), for an output where something was there before, and for what is not
/// a regular file now. Failure: the system's text, when the file cannot be opened (a symbolic link put in its
/// place is not followed: "Too many levels of symbolic links") or its mode cannot be changed.
commands::Status give_new_print_file_mode(const std::optional<PrintFileOutput>& output, mode_t mode);

}  // namespace tarnivo::app
