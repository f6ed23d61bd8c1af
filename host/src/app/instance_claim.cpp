#include "instance_claim.h"

#include <unistd.h>  // getuid

#include <thread>   // std::this_thread::sleep_for
#include <utility>  // std::move

#include "running_copies.h"

namespace tarnivo::app {
namespace {

constexpr char kLockName[] = "instance.lock";
// A holder that ends while it is asked frees the name: the name is tried again a few times.
constexpr int kSocketAttempts = 5;
constexpr std::chrono::milliseconds kSocketPause{50};
// A copy that is ending frees its socket's name a moment before its lock: the lock is tried again a while.
constexpr int kLockAttempts = 20;
constexpr std::chrono::milliseconds kLockPause{50};

// The socket's part of the claim: the socket, a running copy's answer, or why there is neither.
using SocketClaim = std::variant<UnixSocket, RunningElsewhere, std::string>;

SocketClaim claim_socket(const std::filesystem::path& data_folder, std::string_view token,
                         std::chrono::milliseconds answer_wait) {
  const std::string name = instance_socket_name(::getuid(), data_folder);
  for (int attempt = 0; attempt < kSocketAttempts; ++attempt) {
    auto listening = listen_under(name);
    if (!listening.ok()) return "cannot listen for later starts: " + listening.error();
    if (auto* socket = std::get_if<UnixSocket>(&listening.value())) return std::move(*socket);
    switch (ask_holder(name, token, answer_wait)) {
      case CopyAnswer::shown:
        return RunningElsewhere{data_folder, true};
      case CopyAnswer::silent:
        return RunningElsewhere{data_folder, false};
      case CopyAnswer::stranger:
        return std::string("the one-copy socket is held by a process of another user");
      case CopyAnswer::nobody:
        std::this_thread::sleep_for(kSocketPause);
        break;
    }
  }
  return std::string("the one-copy socket is taken and nobody answers on it");
}

}  // namespace

DataFolderClaim claim_data_folder(const std::filesystem::path& data_folder, std::string_view token,
                                  std::chrono::milliseconds answer_wait) {
  DataFolderHold hold;
  SocketClaim socket = claim_socket(data_folder, token, answer_wait);
  if (auto* running = std::get_if<RunningElsewhere>(&socket)) return std::move(*running);
  if (auto* listening = std::get_if<UnixSocket>(&socket)) {
    hold.socket = std::move(*listening);
  } else {
    hold.socket_problem = std::get<std::string>(socket);
  }

  auto lock = take_instance_lock(data_folder / kLockName);
  for (int attempt = 1; attempt < kLockAttempts && lock.ok() && std::holds_alternative<HeldElsewhere>(lock.value());
       ++attempt) {
    std::this_thread::sleep_for(kLockPause);
    lock = take_instance_lock(data_folder / kLockName);
  }
  if (!lock.ok()) {
    hold.lock_problem = lock.error();
  } else if (std::holds_alternative<HeldElsewhere>(lock.value())) {
    // A copy holds the lock but not the name that this process took or could not take: it runs where this
    // socket does not reach it, and no request can go to it.
    return RunningElsewhere{data_folder, false};
  } else {
    hold.lock = std::get<InstanceLock>(std::move(lock.value()));
  }
  // Without either guard, a copy that runs is still seen in the process table: no window beside it.
  if (!hold.socket && !hold.lock && another_copy_runs(data_folder)) return RunningElsewhere{data_folder, false};
  return hold;
}

std::optional<std::string> hold_warning(const DataFolderHold& hold) {
  if (hold.socket_problem.empty()) return std::nullopt;
  if (hold.lock_problem.empty()) return "A later start cannot bring this window forward: " + hold.socket_problem;
  return "Tarnivo cannot keep a second copy off its data folder: " + hold.socket_problem + "; " + hold.lock_problem;
}

}  // namespace tarnivo::app
