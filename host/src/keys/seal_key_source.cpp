#include "seal_key_source.h"

#include "key_file.h"

namespace tarnivo::keys {

commands::Result<SealKey> resolve_seal_key(const SecretStore& store, const std::filesystem::path& key_folder) {
  const auto found = store.lookup ? store.lookup() : StoreLookup{};
  if (found.state == StoreLookup::State::found) {
    if (auto key = seal_key_from_text(found.secret)) return *key;
  }
  // A key file written while no store answered stays in use, so texts sealed with it still open.
  auto from_file = read_key_file(key_folder);
  if (!from_file.ok()) return from_file.failure();
  if (from_file.value()) return *from_file.value();

  const auto key = random_seal_key();
  if (found.state != StoreLookup::State::unavailable && store.store && store.store(seal_key_to_text(key))) return key;
  return create_key_file(key_folder, key);
}

}  // namespace tarnivo::keys
