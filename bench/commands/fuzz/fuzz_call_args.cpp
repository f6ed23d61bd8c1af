// Fuzz target: decoding a call's arguments. The first byte picks how the decoding goes (which keys, whether
// the optional key is asked for), the rest is the arguments' text. Checks that decoding never crashes or
// reads out of bounds (sanitizers), that every failure is worded as an invalid-args text, and that arguments
// parsed beforehand (into a store or in place) decode exactly as their text does.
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
  // The same arguments parsed beforehand, as the command-line driver hands them over, decode alike, whether
  // the text was read into a store or unescaped in place; the in-place reading fails with the same text.
  if (const auto* json = std::get_if<JsonArgs>(&args)) {
    Result<JsonDocument> parsed = parse_json(json->text);
    std::string altered = json->text;
    Result<JsonDocument> in_place = parse_json_in_place(altered);
    if (parsed.ok() != in_place.ok()) std::abort();
    if (!parsed.ok() && parsed.error() != in_place.error()) std::abort();
    if (parsed.ok()) {
      ArgDecoder from_value("save_attachment", ParsedArgs{&parsed.value().root});
      if (decode(from_value) != from_text) std::abort();
      ArgDecoder from_altered("save_attachment", ParsedArgs{&in_place.value().root});
      if (decode(from_altered) != from_text) std::abort();
    }
  }
  const std::size_t total = from_text.size();
  return total == SIZE_MAX ? 1 : 0;
}
