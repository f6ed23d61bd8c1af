/*
 * Keeps one secret in the desktop's store through libsecret's blocking calls, handed out as a pair
 * of functions. Both use the same schema and purpose attribute, so a lookup finds what a store
 * wrote.
 */
#include "secret_service.h"

#include <libsecret/secret.h>

#include <memory>  // std::unique_ptr

namespace tarnivo::platform {
namespace {

const SecretSchema* seal_key_schema() {
  static const SecretSchema schema = {
      .name = "com.tarnivo.app.SealKey",
      .flags = SECRET_SCHEMA_NONE,
      .attributes = {{.name = "purpose", .type = SECRET_SCHEMA_ATTRIBUTE_STRING}},
      .reserved = 0,
      .reserved1 = nullptr,
      .reserved2 = nullptr,
      .reserved3 = nullptr,
      .reserved4 = nullptr,
      .reserved5 = nullptr,
      .reserved6 = nullptr,
      .reserved7 = nullptr,
  };
  return &schema;
}

// Part of the search: with another value, look_up would report an already stored key as absent.
// The label below is only display text and takes no part in the lookup.
constexpr const char* kPurpose = "page-secrets";
constexpr const char* kLabel = "Tarnivo \u2014 cl\u00e9 de protection des cl\u00e9s API";

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct PasswordFree {
  void operator()(gchar* password) const { secret_password_free(password); }
};

keys::StoreLookup look_up() {
  GError* raw_error = nullptr;
  std::unique_ptr<gchar, PasswordFree> secret(
      secret_password_lookup_sync(seal_key_schema(), nullptr, &raw_error, "purpose", kPurpose, nullptr));
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  // Tested before the secret, which is null in both cases: a failed lookup must not pass for a
  // store that holds no key.
  if (error) return {.state = keys::StoreLookup::State::unavailable, .secret = {}};
  if (!secret) return {.state = keys::StoreLookup::State::absent, .secret = {}};
  return {.state = keys::StoreLookup::State::found, .secret = secret.get()};
}

bool store(const std::string& secret) {
  GError* raw_error = nullptr;
  // An item with the same attributes in the default collection is replaced, not duplicated.
  const gboolean stored = secret_password_store_sync(seal_key_schema(), SECRET_COLLECTION_DEFAULT, kLabel,
                                                     secret.c_str(), nullptr, &raw_error, "purpose", kPurpose, nullptr);
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  return stored && !error;
}

}  // namespace

keys::SecretStore desktop_secret_store() { return {.lookup = look_up, .store = store}; }

}  // namespace tarnivo::platform
