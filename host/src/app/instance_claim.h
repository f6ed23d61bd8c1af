#pragma once
// One copy of Tarnivo per data folder: two copies on the same local storage would each save their own
// records over the other's. Two guards, so that no change to the folder lets a second copy in:
//  - the one-copy socket (app/instance_socket.h), named after the user and the folder, which no file
//    holds: asked first, and what later starts talk to;
//  - the lock on the folder's instance.lock (app/instance_lock.h), for copies that cannot reach each
//    other's socket (another network namespace on the same home).
// A later start that finds either held asks the holder to bring its window to the front and ends. A start
// that can have neither looks for a running copy in the process table (app/running_copies.h).

#include <chrono>       // std::chrono::milliseconds
#include <filesystem>   // std::filesystem::path
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <variant>      // std::variant

#include "app/instance_lock.h"
#include "app/instance_socket.h"

namespace tarnivo::app {

/// This process is the one copy on the folder. Each guard it could not have says why.
struct DataFolderHold {
  std::optional<UnixSocket> socket;  // listening; later starts' requests arrive here (until handed over)
  std::optional<InstanceLock> lock;
  std::string socket_problem;  // when there is no socket
  std::string lock_problem;    // when there is no lock
};

/// Another copy runs on the data folder. `brought_forward` tells whether it answered the request to show
/// its window.
struct RunningElsewhere {
  std::filesystem::path data_folder;
  bool brought_forward = false;
};

using DataFolderClaim = std::variant<DataFolderHold, RunningElsewhere>;

/// What standard error should say of a hold: nothing while the socket guards the folder; that a later
/// start cannot bring the window forward when only the lock does; that nothing keeps a second copy off
/// when neither does.
std::optional<std::string> hold_warning(const DataFolderHold& hold);

/// Claims the data folder for this process, or asks the copy that holds it to bring its window to the
/// front, passing `token` on, and waits at most `answer_wait` for its answer.
DataFolderClaim claim_data_folder(const std::filesystem::path& data_folder, std::string_view token,
                                  std::chrono::milliseconds answer_wait);

}  // namespace tarnivo::app
