#pragma once
// Owning pointers for GLib objects and errors, so that every platform file frees them the same way.

#include <memory>  // std::unique_ptr

#include <glib-object.h>

namespace tarnivo::platform {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

/// A GObject owned with one reference, dropped when the pointer goes.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

/// An error that a GLib call reported, freed when the pointer goes.
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace tarnivo::platform
