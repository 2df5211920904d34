// Owners of what GLib hands out: a reference to drop, or memory to free.
#pragma once

#include <glib-object.h>

#include <memory>

namespace desktop {

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectOwner = std::unique_ptr<T, GObjectRelease>;

struct GFreeRelease {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFreeRelease>;

}  // namespace desktop
