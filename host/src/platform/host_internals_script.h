#pragma once
// The script that the web view runs at the start of every load of the page, before any script of the page:
// it defines window.__HOST_INTERNALS__ with invoke(command, args).

#include <string>       // std::string
#include <string_view>  // std::string_view

#include "app/call_token.h"

namespace tarnivo::platform {

/// The name of the script-message channel between __HOST_INTERNALS__ and the host.
inline constexpr std::string_view kCallChannel = "tarnivoHost";

/// The source of the defining script, holding the run's call token in its closure alone. A
/// call goes to the host as [token, [command, argsJson]] or, for a raw byte payload,
/// [token, [command, null, [byte values]]]; the host answers with the JSON text of the result or rejects with
/// the error text.
std::string host_internals_script(const app::CallToken& call_token);

}  // namespace tarnivo::platform
