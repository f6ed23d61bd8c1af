#include "instance_claim.h"

#include <unistd.h>  // getuid

#include <thread>   // std::this_thread::sleep_for
#include <utility>  // std::move

#include "running_copies.h"

namespace tarnivo::app {
namespace {

namespace fs = std::filesystem;

constexpr char kLockName[] = "instance.lock";
// A holder that ends while it is asked frees the name: the name is tried again a few times.
constexpr int kSocketAttempts = 5;
constexpr std::chrono::milliseconds kSocketPause{50};
// A copy that is ending frees its socket's name a moment before its locks: the locks are tried again a while.
constexpr int kLockAttempts = 20;
constexpr std::chrono::milliseconds kLockPause{50};

// The socket's part of the claim: the socket, a running copy's answer, or why there is neither.
using SocketClaim = std::variant<UnixSocket, RunningElsewhere, std::string>;

SocketClaim claim_socket(const fs::path& data_folder, std::string_view token, std::chrono::milliseconds answer_wait) {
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
      // Neither is known to be a copy of this program: the locks tell whether one runs.
      case CopyAnswer::stranger:
        return std::string("the one-copy socket is held by a process of another user");
      case CopyAnswer::unreachable:
        return std::string("the one-copy socket is held by a process that accepts no connection");
      case CopyAnswer::nobody:
        std::this_thread::sleep_for(kSocketPause);
        break;
    }
  }
  return std::string("the one-copy socket is taken and nobody answers on it");
}

// The locks' part of the claim.
struct LockClaims {
  commands::Result<InstanceLockClaim> data_folder;
  commands::Result<InstanceLockClaim> web_view_folder;
};

bool held_elsewhere(const commands::Result<InstanceLockClaim>& lock) {
  return lock.ok() && std::holds_alternative<HeldElsewhere>(lock.value());
}

bool either_held_elsewhere(const LockClaims& locks) {
  return held_elsewhere(locks.data_folder) || held_elsewhere(locks.web_view_folder);
}

LockClaims take_locks(const SharedFolders& folders) {
  return {take_instance_lock(folders.data_folder / kLockName), take_folder_lock(folders.web_view_folder)};
}

std::optional<InstanceLock> taken(commands::Result<InstanceLockClaim>& lock) {
  if (!lock.ok()) return std::nullopt;
  return std::get<InstanceLock>(std::move(lock.value()));
}

}  // namespace

DataFolderClaim claim_data_folder(const SharedFolders& folders, std::string_view token,
                                  std::chrono::milliseconds answer_wait) {
  DataFolderHold hold;
  SocketClaim socket = claim_socket(folders.data_folder, token, answer_wait);
  if (auto* running = std::get_if<RunningElsewhere>(&socket)) return std::move(*running);
  if (auto* listening = std::get_if<UnixSocket>(&socket)) {
    hold.socket = std::move(*listening);
  } else {
    hold.socket_problem = std::get<std::string>(socket);
  }

  std::optional<LockClaims> locks;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kLockPause);
    locks.reset();  // a lock this process took is let go before it is taken again
    locks = take_locks(folders);
    if (!either_held_elsewhere(*locks)) break;
  }
  if (either_held_elsewhere(*locks)) {
    // A copy holds a lock but not the name that this process took or could not take: it runs where this
    // socket does not reach it (another network namespace, a home named through other links), and no
    // request can go to it.
    return RunningElsewhere{folders.data_folder, false};
  }
  hold.lock = taken(locks->data_folder);
  hold.web_view_lock = taken(locks->web_view_folder);
  if (!hold.lock && !hold.web_view_lock) {
    hold.lock_problem = locks->data_folder.error() + "; " + locks->web_view_folder.error();
  }
  // Without any guard, a copy that runs is still seen in the process table: no window beside it.
  if (!hold.socket && !hold.lock && !hold.web_view_lock && another_copy_runs(folders.data_folder)) {
    return RunningElsewhere{folders.data_folder, false};
  }
  return hold;
}

std::optional<std::string> hold_warning(const DataFolderHold& hold) {
  if (hold.socket_problem.empty()) return std::nullopt;
  if (hold.lock_problem.empty()) return "A later start cannot bring this window forward: " + hold.socket_problem;
  return "Tarnivo cannot keep a second copy off its data folder: " + hold.socket_problem + "; " + hold.lock_problem;
}

}  // namespace tarnivo::app
