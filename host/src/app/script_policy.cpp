/*
 * Finds the inline scripts of an HTML text and builds a script-src policy that names them by hash.
 * inline_scripts walks the text from one "<" to the next, passing over comments, and gives the
 * content of each script element without src, its line breaks made LF. script_hash_source turns
 * one such text into a quoted source, and page_script_policy joins the sources. The hash covers
 * exact bytes, so it must be taken from the text as inline_scripts gives it.
 */
#include "script_policy.h"

#include <sodium.h>  // crypto_hash_sha256, sodium_bin2base64

#include <algorithm>  // std::ranges::equal
#include <cctype>     // std::tolower, std::isspace

namespace tarnivo::app {
namespace {

// `prefix` must be lower-case, since only the text's side is lowered. The length test comes first
// because substr throws when `at` lies past the end.
bool starts_with_ignoring_case(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.size() - std::min(at, text.size()) >= prefix.size() &&
         std::ranges::equal(text.substr(at, prefix.size()), prefix,
                            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The end of a start tag beginning at `at`: just past its ">", quoted values skipped; npos when unterminated.
std::size_t tag_end(std::string_view html, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at; i < html.size(); ++i) {
    if (quote) {
      if (html[i] == quote) quote = 0;
    } else if (html[i] == '"' || html[i] == '\'') {
      quote = html[i];
    } else if (html[i] == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Whether the attributes of a start tag name "src".
bool has_src_attribute(std::string_view attributes) {
  // Values are stepped over whole, so only names are compared: neither data-src="a" nor
  // title="src" counts as src.
  std::size_t i = 0;
  while (i < attributes.size()) {
    while (i < attributes.size() && (is_space(attributes[i]) || attributes[i] == '/')) ++i;
    const std::size_t name_start = i;
    while (i < attributes.size() && !is_space(attributes[i]) && attributes[i] != '=' && attributes[i] != '>' &&
           attributes[i] != '/') {
      ++i;
    }
    if (i - name_start == 3 && starts_with_ignoring_case(attributes, name_start, "src")) return true;
    while (i < attributes.size() && is_space(attributes[i])) ++i;
    if (i < attributes.size() && attributes[i] == '=') {
      ++i;
      while (i < attributes.size() && is_space(attributes[i])) ++i;
      if (i < attributes.size() && (attributes[i] == '"' || attributes[i] == '\'')) {
        const auto close = attributes.find(attributes[i], i + 1);
        i = close == std::string_view::npos ? attributes.size() : close + 1;
      } else {
        while (i < attributes.size() && !is_space(attributes[i]) && attributes[i] != '>') ++i;
      }
    } else if (i == name_start) {
      // Only ">" or the end of the text gets here; without this step a ">" would hold the loop in
      // place for ever.
      ++i;  // a stray character
    }
  }
  return false;
}

// The document's text as the parser reads it: CR LF and a lone CR become LF.
std::string with_lf_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.substr(at, 4) == "<!--") {
      const auto close = html.find("-->", at + 4);
      if (close == std::string_view::npos) break;
      at = close + 3;
      continue;
    }
    // The character after the name must end it, so "<scripts>" is no match. The test for the end
    // of the text guards the reads of html[at + 7].
    const bool script_tag = starts_with_ignoring_case(html, at, "<script") &&
                            (at + 7 == html.size() || is_space(html[at + 7]) || html[at + 7] == '>' || html[at + 7] == '/');
    if (!script_tag) {
      ++at;
      continue;
    }
    const auto content_start = tag_end(html, at + 7);
    if (content_start == std::string_view::npos) break;
    auto content_end = content_start;
    // Any other "<" in the script, as in "a<b", is content and is stepped over.
    while ((content_end = html.find('<', content_end)) != std::string_view::npos &&
           !starts_with_ignoring_case(html, content_end, "</script")) {
      ++content_end;
    }
    if (content_end == std::string_view::npos) content_end = html.size();
    // The slice leaves out the tag's name and its ">": for "<script src=a>" at 0, content_start is
    // 14 and the slice is the 6 characters " src=a".
    if (!has_src_attribute(html.substr(at + 7, content_start - 1 - (at + 7)))) {
      scripts.push_back(with_lf_line_breaks(html.substr(content_start, content_end - content_start)));
    }
    // Resumes on the closing tag, which does not match "<script", so the scan moves on from there.
    at = content_end;
  }
  return scripts;
}

std::string script_hash_source(std::string_view script) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(script.data()), script.size());
  // The 32 bytes of the digest make 44 characters with padding; the macro's length also counts the
  // closing zero that the concatenation below relies on.
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + base64 + "'";
}

// Sources are added as they are, so they must already carry their single quotes; with none, the
// policy is "script-src 'self'" alone.
std::string page_script_policy(std::span<const std::string_view> hash_sources) {
  std::string policy = "script-src 'self'";
  for (const auto source : hash_sources) {
    policy += ' ';
    policy += source;
  }
  return policy;
}

}  // namespace tarnivo::app
