// Fuzz target: decoding a call's arguments. The first byte picks how the decoding goes (which keys, whether
// the optional key is asked for), the rest is the arguments' text. Checks that decoding never crashes or
// reads out of bounds (sanitizers) and that every failure is worded as an invalid-args text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/call_args.h"

using namespace tarnivo::commands;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const CallArgs args = (mode & 0x80) ? CallArgs(BytesArgs{{data + 1, data + size}})
                                      : CallArgs(JsonArgs{std::string(reinterpret_cast<const char*>(data + 1), size - 1)});
  ArgDecoder decoder("save_attachment", args);
  std::size_t total = 0;  // touches every byte given out, so the sanitizer sees a bad view
  for (const char* key : {"profileId", "litigeRef", "eventId", "fileName", "fileDataBase64", "mimeType"}) {
    for (const char c : decoder.required(key)) total += static_cast<unsigned char>(c);
    if ((mode & 7) == 1) break;
  }
  if (mode & 0x40) {
    if (auto optional = decoder.optional("litigeRef")) {
      for (const char c : *optional) total += static_cast<unsigned char>(c);
    }
  }
  if (decoder.failed() && decoder.failure().text.rfind("invalid args `", 0) != 0) std::abort();
  return total == SIZE_MAX ? 1 : 0;
}
