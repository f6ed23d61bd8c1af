/*
 * Decides from entry names alone, opening no device.
 */
#include "graphics_device.h"

#include <string>        // std::string
#include <system_error>  // std::error_code

namespace tarnivo::app {

bool has_gpu_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  // Errors go to the code instead of being thrown, so a missing folder ends the loop at once.
  for (std::filesystem::directory_iterator entry(dri_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace tarnivo::app
