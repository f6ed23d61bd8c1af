#pragma once
// Outcomes of the command layer: a value, or the error text that the page receives as the call's rejection.

#include <string>   // std::string
#include <utility>  // std::move
#include <variant>  // std::variant, std::monostate

namespace tarnivo::commands {

/// An error text, worded exactly as the page receives it.
struct Failure {
  std::string text;
};

/// Either a value or a Failure. The command layer returns these instead of throwing.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const std::string& error() const { return std::get<1>(state_).text; }
  /// The failure, to pass on unchanged from a caller of a different result type.
  Failure failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

/// The outcome of a step that gives nothing back but may fail.
using Status = Result<std::monostate>;

inline Status done() { return std::monostate{}; }

}  // namespace tarnivo::commands
