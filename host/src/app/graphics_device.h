#pragma once
// Whether the machine offers the web view a graphics processor to paint with. The web-view layer asks it once,
// before the web view starts, to choose how the page's layers are painted.

#include <filesystem>  // std::filesystem::path

namespace tarnivo::app {

/// True when `dri_folder` (the kernel's DRM device folder, "/dev/dri") holds a render node ("renderD128"…),
/// through which a program reaches a graphics processor. Without one, Mesa's OpenGL is its software
/// rasteriser (llvmpipe). False when the folder is missing or cannot be read.
bool has_gpu_render_node(const std::filesystem::path& dri_folder);

}  // namespace tarnivo::app
