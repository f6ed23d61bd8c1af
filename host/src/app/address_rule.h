#pragma once
// Which addresses the opener hands to the desktop's default handler.

#include <string_view>  // std::string_view

namespace tarnivo::app {

/// True for a web ("http://", "https://"), mail ("mailto:") or telephone ("tel:") address whose scheme
/// prefix is followed at once by at least one letter, digit or underscore. Prefixes are matched as written
/// (lower case), as the web view hands them over.
bool is_openable_address(std::string_view address);

/// True for the Copilot application's own address, exactly "ms-copilot:" (its scheme and nothing after it).
/// The assistant hand-off asks the opener for it, so that the desktop starts that application where one is
/// registered; nothing can be carried in it, so no other address of that scheme is let through.
bool is_assistant_app_address(std::string_view address);

}  // namespace tarnivo::app
