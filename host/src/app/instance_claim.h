#pragma once
// One copy of Tarnivo per data folder: two copies on the same local storage would each save their own
// records over the other's. Three guards, so that no change to the folders lets a second copy in:
//  - the one-copy socket (app/instance_socket.h), named after the user and the data folder as the home
//    names it, which no file holds: asked first, and what later starts talk to;
//  - the lock on the data folder's instance.lock (app/instance_lock.h), for copies that cannot reach each
//    other's socket (another network namespace on the same home);
//  - the lock on the web view's folder itself, which holds the local storage: whatever the paths that lead
//    two copies there, they meet on it.
// A later start that finds the socket held by a copy of its user asks it to bring its window to the front
// and ends; one that finds a lock held ends too. A start that can have neither the socket nor a lock looks
// for a running copy in the process table (app/running_copies.h).

#include <chrono>       // std::chrono::milliseconds
#include <filesystem>   // std::filesystem::path
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <variant>      // std::variant

#include "app/instance_lock.h"
#include "app/instance_socket.h"

namespace tarnivo::app {

/// The folders that two copies with the same home share, as the home names them.
struct SharedFolders {
  std::filesystem::path data_folder;      // the host's: the mirror, the attachments, instance.lock
  std::filesystem::path web_view_folder;  // the web view's: its local storage, the store of record
};

/// This process is the one copy on the folders. Each guard it could not have says why.
struct DataFolderHold {
  std::optional<UnixSocket> socket;  // listening; later starts' requests arrive here (until handed over)
  std::optional<InstanceLock> lock;             // on the data folder's instance.lock
  std::optional<InstanceLock> web_view_lock;    // on the web view's folder
  std::string socket_problem;  // when there is no socket
  std::string lock_problem;    // when there is neither lock
};

/// Another copy runs on the data folder. `brought_forward` tells whether it answered the request to show
/// its window.
struct RunningElsewhere {
  std::filesystem::path data_folder;
  bool brought_forward = false;
};

using DataFolderClaim = std::variant<DataFolderHold, RunningElsewhere>;

/// What standard error should say of a hold: nothing while the socket guards the folder; that a later
/// start cannot bring the window forward when only a lock does; that nothing keeps a second copy off
/// when neither does.
std::optional<std::string> hold_warning(const DataFolderHold& hold);

/// Claims the folders for this process, or asks the copy that holds them to bring its window to the
/// front, passing `token` on, and waits at most `answer_wait` for its answer.
DataFolderClaim claim_data_folder(const SharedFolders& folders, std::string_view token,
                                  std::chrono::milliseconds answer_wait);

}  // namespace tarnivo::app
