/*
 * Measures the dialog font with Pango as Windows derives a dialog's base units, and gives the font
 * to the dialog through a screen-wide style sheet. MeasureBaseUnits takes the average width from a
 * laid-out sample and the height from the font metrics; StyleDialogs applies the DialogCss text to
 * windows of kDialogStyleClass.
 */
#include "linux/desktop/dialog_font.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "linux/desktop/gobject_owners.h"

namespace desktop {
namespace {

// Both cases of the alphabet, 52 letters, so their width over 26 is twice the average character
// width.
constexpr char kAverageWidthSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct FontRelease {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
struct MetricsRelease {
  void operator()(PangoFontMetrics* metrics) const { pango_font_metrics_unref(metrics); }
};

std::string DialogCss(const DialogFont& font) {
  // The selector covers the window and every widget inside it, so each control takes the dialog
  // font.
  const std::string window = std::string("window.") + kDialogStyleClass;
  // The template's sizes are the controls' sizes: no theme minimum may outgrow them.
  return window + ", " + window + " * { font-family: \"" + font.face +
         "\"; font-size: " + std::to_string(font.pixels) + "px; }\n" + window + " button, " +
         window +
         " entry { min-height: 0; min-width: 0; "
         "padding-top: 0; padding-bottom: 0; }\n";
}

}  // namespace

BaseUnits MeasureBaseUnits(const DialogFont& dialogFont) {
  GObjectOwner<PangoContext> context(gdk_pango_context_get());
  std::unique_ptr<PangoFontDescription, FontRelease> font(pango_font_description_new());
  pango_font_description_set_family(font.get(), dialogFont.face.c_str());
  // An absolute size, so the font is set in the pixels FontOfTemplate computed, not in points.
  pango_font_description_set_absolute_size(font.get(), dialogFont.pixels * PANGO_SCALE);
  GObjectOwner<PangoLayout> layout(pango_layout_new(context.get()));
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), kAverageWidthSample, -1);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout.get(), &width, &height);
  std::unique_ptr<PangoFontMetrics, MetricsRelease> metrics(
      pango_context_get_metrics(context.get(), font.get(), nullptr));
  BaseUnits base;
  // Halves with rounding up: a sample 364 pixels wide gives 364 / 26 = 14, then (14 + 1) / 2 = 7.
  base.x = (width / 26 + 1) / 2;
  base.y = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics.get())) +
           PANGO_PIXELS(pango_font_metrics_get_descent(metrics.get()));
  return base;
}

double ScreenDotsPerInch() {
  const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  // GDK reports a negative resolution when none is set, hence the 96 fallback.
  return resolution > 0 ? resolution : 96.0;
}

void StyleDialogs(const DialogFont& font) {
  GObjectOwner<GtkCssProvider> css(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), DialogCss(font).c_str(), -1, nullptr);
  // The screen keeps its own reference to the provider, so the style outlives the local owner.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace desktop
