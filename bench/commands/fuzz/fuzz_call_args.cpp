// Fuzz target: decoding a call's arguments. The first byte picks how the decoding goes (which keys, whether
// the optional key is asked for), the rest is the arguments' text. Checks that decoding never crashes or
// reads out of bounds (sanitizers), that every failure is worded as an invalid-args text, and that arguments
// parsed beforehand decode exactly as their text does.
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
  // Everything a decoding gives out, in order, so that two decodings can be compared.
  const auto decode = [mode](ArgDecoder& decoder) {
    std::string seen;  // touches every byte given out, so the sanitizer sees a bad view
    for (const char* key : {"profileId", "litigeRef", "eventId", "fileName", "fileDataBase64", "mimeType"}) {
      seen.append(decoder.required(key)).push_back('\0');
      if ((mode & 7) == 1) break;
    }
    if (mode & 0x40) {
      if (auto optional = decoder.optional("litigeRef")) seen.append(*optional).push_back('\0');
    }
    if (decoder.failed()) {
      if (decoder.failure().text.rfind("invalid args `", 0) != 0) std::abort();
      seen.append(decoder.failure().text);
    }
    return seen;
  };
  ArgDecoder decoder("save_attachment", args);
  const std::string from_text = decode(decoder);
  // The same arguments parsed beforehand, as the command-line driver hands them over, decode alike.
  if (const auto* json = std::get_if<JsonArgs>(&args)) {
    if (Result<JsonDocument> parsed = parse_json(json->text); parsed.ok()) {
      ArgDecoder from_value("save_attachment", ParsedArgs{&parsed.value().root});
      if (decode(from_value) != from_text) std::abort();
    }
  }
  const std::size_t total = from_text.size();
  return total == SIZE_MAX ? 1 : 0;
}
