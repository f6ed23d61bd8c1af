#pragma once
// How much of a page's text a dialog shows. A label lays out its whole text before the dialog appears, and a
// text of megabytes or of thousands of lines keeps the window frozen for seconds or for good, so a dialog
// shows the beginning of a long text, cut with "…". Plain functions, so the rule is tested without a display.

#include <cstddef>      // std::size_t
#include <string>       // std::string
#include <string_view>  // std::string_view

namespace tarnivo::app {

struct DialogTextLimits {
  std::size_t characters = 2000;  // counted in characters (code points), not bytes
  std::size_t lines = 30;
};

/// The text a dialog shows for `text` (UTF-8): the whole text when it holds at most `limits.characters`
/// characters on at most `limits.lines` lines; otherwise its beginning up to either limit, followed by "…".
/// A cut never falls inside a character (a byte that begins no well-formed character counts as one).
/// Line breaks are "\n", "\r\n", a lone "\r", U+2028 and U+2029.
std::string dialog_text_shown(std::string_view text, DialogTextLimits limits = {});

}  // namespace tarnivo::app
