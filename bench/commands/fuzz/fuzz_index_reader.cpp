// Fuzz target: the reader of `_index.json` (and so the JSON reader under it). Checks that reading never
// crashes, overflows the stack or reads out of bounds, that a refusal names a line and column, and that an
// index read then written reads back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/attachment_index.h"

using namespace tarnivo::commands;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<std::vector<AttachmentInfo>> records = parse_index(text);
  if (!records.ok()) {
    if (records.error().find(" at line ") == std::string::npos) std::abort();
    return 0;
  }
  Result<std::vector<AttachmentInfo>> again = parse_index(index_text(records.value()));
  if (!again.ok() || again.value() != records.value()) std::abort();
  return 0;
}
