#pragma once
// The framework's sealing facility: the page hands it a secret to seal before storing it, and hands the
// stored text back to open it (framework_commands.h: keys:seal, keys:open). The user's seal key is asked
// for at the first call and kept in memory for the rest of the run.

#include <functional>  // std::function

#include "call_router.h"
#include "commands/result.h"
#include "keys/seal_key.h"

namespace tarnivo::app {

/// Gives the user's seal key, or the reason there is none.
using SealKeySource = std::function<commands::Result<keys::SealKey>()>;

/// keys:seal {text} -> the sealed text; keys:open {sealed} -> the text it was made from, refused when it
/// cannot be opened with this user's key.
Facility sealing_facility(SealKeySource source);

}  // namespace tarnivo::app
