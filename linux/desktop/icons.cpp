// Writes the program's icon for Linux desktops: icon 128's PNG art from the compiled resources,
// at each hicolor size, as OUTDIR/<size>x<size>/apps/tavi_marlo.png.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <memory>
#include <string>

#include "formats/resource_file.h"
#include "linux/desktop/compiled_resources.h"
#include "res/resource.h"

namespace {

// The icon sizes written, one folder each.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Drops a GObject reference: used for the loader and for each scaled pixbuf.
struct Release {
  void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 for a wrong argument count, 1 when the icon has no loadable PNG or a size fails
  // to write, 0 when every size is written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavi_desktop_icons OUTDIR\n");
    return 2;
  }
  const pe::Bytes png = pe::PngOfIconGroup(desktop::CompiledResources(), IDR_MAINFRAME);
  std::unique_ptr<GdkPixbufLoader, Release> loader(gdk_pixbuf_loader_new());
  if (png.empty() || !gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    std::fprintf(stderr, "tavi_desktop_icons: icon %d has no PNG art\n", IDR_MAINFRAME);
    return 1;
  }
  // The art belongs to the loader, which lives through the loop, so it needs no owner here.
  GdkPixbuf* art = gdk_pixbuf_loader_get_pixbuf(loader.get());
  for (const int size : kSizes) {
    const std::string folder =
        std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    g_mkdir_with_parents(folder.c_str(), 0755);
    // Each size is scaled from the full art, not from the size before it.
    std::unique_ptr<GdkPixbuf, Release> scaled(
        gdk_pixbuf_scale_simple(art, size, size, GDK_INTERP_HYPER));
    const std::string file = folder + "/tavi_marlo.png";
    // The first failure stops the program; sizes written before it stay on disk.
    if (!scaled || !gdk_pixbuf_save(scaled.get(), file.c_str(), "png", nullptr, nullptr)) {
      std::fprintf(stderr, "tavi_desktop_icons: %s not written\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
