#pragma once
// Runs work on a thread of its own with a chosen name and stack size, and waits for it.
// std::thread can set neither, hence POSIX threads.

#include <cstddef>      // std::size_t
#include <functional>   // std::function
#include <optional>     // std::optional
#include <string>       // std::string

namespace tarnivo::app {

/// The stack of the thread that builds the application context.
inline constexpr std::size_t kContextThreadStack = std::size_t{8} * 1024 * 1024;

/// Runs `work` on a new thread named `name` (at most 15 characters) with a stack of `stack_size` bytes and
/// returns when it has ended. Returns the system's error text when the thread cannot be created; `work`
/// then has not run. `work` must not throw.
std::optional<std::string> run_on_named_thread(const std::string& name, std::size_t stack_size,
                                               const std::function<void()>& work);

}  // namespace tarnivo::app
