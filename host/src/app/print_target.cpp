#include "print_target.h"

#include <algorithm>  // std::equal
#include <cctype>     // std::tolower
#include <string>     // std::string

#include "download_target.h"

namespace tarnivo::app {
namespace {

constexpr std::string_view kUntitledName = "Tarnivo";
constexpr std::string_view kPdfExtension = ".pdf";

// The title without surrounding white space and without leading dots, which would hide the file.
std::string_view file_stem_of(std::string_view title) {
  constexpr std::string_view kSpaces = " \t\n\r\v\f";
  const auto end = title.find_last_not_of(kSpaces);
  if (end == std::string_view::npos) return {};
  const auto begin = title.find_first_not_of(std::string(kSpaces) + ".");
  if (begin == std::string_view::npos || begin > end) return {};
  return title.substr(begin, end - begin + 1);
}

// Whether the name already ends in ".pdf", in any letter case (a PDF file shown on its own is titled so).
bool has_pdf_extension(std::string_view name) {
  if (name.size() <= kPdfExtension.size()) return false;
  const auto ending = name.substr(name.size() - kPdfExtension.size());
  return std::equal(ending.begin(), ending.end(), kPdfExtension.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::filesystem::path documents_folder(std::string_view desktop_documents_dir, const std::filesystem::path& home) {
  const std::filesystem::path desktop(desktop_documents_dir);
  return desktop.is_absolute() ? desktop : home;
}

std::string print_file_name(std::string_view title) {
  const std::string_view given = file_stem_of(title);
  if (has_pdf_extension(given)) return safe_download_name(std::string(given));
  const std::string_view stem = given.empty() ? kUntitledName : given;
  // The extension is added before the name is made safe, so that a long title is cut ahead of it.
  return safe_download_name(std::string(stem) + std::string(kPdfExtension));
}

commands::Result<std::filesystem::path> print_destination(const std::filesystem::path& folder,
                                                          std::string_view title) {
  return download_destination(folder, print_file_name(title), {});
}

}  // namespace tarnivo::app
