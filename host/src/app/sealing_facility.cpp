/*
 * Builds a facility with two commands, one sealing a text and one opening a sealed text, both with
 * the same user key. Each call first checks its argument, then takes the key from a shared cache,
 * and only then does its work; a failure at any step becomes the answer.
 */
#include "sealing_facility.h"

#include <memory>             // std::make_shared
#include <nlohmann/json.hpp>  // nlohmann::json
#include <optional>           // std::optional
#include <utility>            // std::move
#include <variant>            // std::variant

#include "facility_answers.h"
#include "framework_commands.h"
#include "keys/sealing.h"

namespace tarnivo::app {
namespace {

// The key is looked up once per run; a failed look-up is tried again at the next call.
class KeyCache {
 public:
  explicit KeyCache(SealKeySource source) : source_(std::move(source)) {}

  // Only a successful look-up is stored; a failure goes back to the caller and leaves key_ empty,
  // which is what makes the next call ask again.
  commands::Result<keys::SealKey> get() {
    if (key_) return *key_;
    auto key = source_();
    if (key.ok()) key_ = key.value();
    return key;
  }

 private:
  SealKeySource source_;
  std::optional<keys::SealKey> key_;
};

}  // namespace

Facility sealing_facility(SealKeySource source) {
  // Both closures own the cache jointly, so it outlives this function and a key found by one
  // command serves the other.
  auto cache = std::make_shared<KeyCache>(std::move(source));
  auto seal = [cache](const CallArgs& args, const AppContext&) {
    auto text = text_argument(args, "text", framework::kSealSecret);
    // Returning here, before the key is asked for, means a call with a bad argument never causes a
    // look-up.
    if (auto* failure = std::get_if<Answer>(&text)) return std::move(*failure);
    auto key = cache->get();
    if (!key.ok()) return refusal("cannot seal the text: " + key.error());
    return json_answer(keys::seal_text(key.value(), std::get<std::string>(text)));
  };
  auto open = [cache](const CallArgs& args, const AppContext&) {
    auto sealed = text_argument(args, "sealed", framework::kOpenSealed);
    if (auto* failure = std::get_if<Answer>(&sealed)) return std::move(*failure);
    auto key = cache->get();
    if (!key.ok()) return refusal("cannot open the sealed text: " + key.error());
    auto plain = keys::open_text(key.value(), std::get<std::string>(sealed));
    if (!plain) return refusal("cannot open the sealed text: it was not sealed with this user's key or was altered");
    return json_answer(*plain);
  };
  return {.name = "keys",
          .commands = {{.name = std::string(framework::kSealSecret), .run = std::move(seal)},
                       {.name = std::string(framework::kOpenSealed), .run = std::move(open)}}};
}

}  // namespace tarnivo::app
