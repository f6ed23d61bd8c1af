#include "asset_decoder.h"

#include <brotli/decode.h>  // BrotliDecoderDecompress

namespace tarnivo::app {

std::optional<std::string> decompress_asset(const EmbeddedAsset& asset) {
  std::string bytes(asset.size, '\0');
  std::size_t decoded = bytes.size();
  // One spare byte of room would hide a stream longer than recorded, so the size must match exactly.
  const auto result = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &decoded,
                                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
  return bytes;
}

}  // namespace tarnivo::app
