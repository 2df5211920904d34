// What the desktop dialog's end-to-end test compares the running dialog with, read from a compiled
// resource file by the readers the dialog program itself uses, printed as one JSON document:
//
//   tavi_dialog_facts RES
//     {"caption", "size": [cx, cy], "items": [{"id", "class", "text", "rect": [x, y, cx, cy],
//      "style"}], "icon_png": base64}, all in dialog units as the template holds them;
//   tavi_dialog_facts RES --pixels BASEX BASEY
//     {"base": [x, y], "size": [width, height], "controls": [{"id", "rect": [x, y, w, h]}]},
//     the client area and each control in pixels, as the dialog converts them for these base units;
//   tavi_dialog_facts RES --fit LANGUAGE CATALOGUES
//     {"controls": [{"id", "text", "needed": [w, h], "room": [w, h], "rect": [x, y, w, h]}]}: on
//     the display, the dialog's window as the dialog program builds it, speaking LANGUAGE (zh_CN
//     or a catalogue's in CATALOGUES), and for each control with a text the size its text needs
//     in the font it is drawn in, the room that the control leaves it, and the control's place.
#include <gtk/gtk.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/dialog_template.h"
#include "formats/resource_file.h"
#include "formats/text.h"
#include "linux/desktop/dialog_font.h"
#include "linux/desktop/dialog_layout.h"
#include "linux/desktop/dialog_window.h"
#include "linux/language/language.h"
#include "cli/json_text.h"
#include "res/resource.h"

namespace {

using cli::JsonText;

std::string Base64(const pe::Bytes& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    const std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16 |
                                (left > 1 ? static_cast<std::uint32_t>(bytes[at + 1]) << 8 : 0) |
                                (left > 2 ? bytes[at + 2] : 0);
    text += kDigits[group >> 18 & 63];
    text += kDigits[group >> 12 & 63];
    text += left > 1 ? kDigits[group >> 6 & 63] : '=';
    text += left > 2 ? kDigits[group & 63] : '=';
  }
  return text;
}

std::string Rect(int x, int y, int width, int height) {
  return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) + ", " +
         std::to_string(height) + "]";
}

std::string TemplateFacts(const pe::DialogTemplate& dialog, const pe::Bytes& png) {
  std::string json = "{\"caption\": " + JsonText(pe::Utf8(dialog.title)) + ", \"size\": [" +
                     std::to_string(dialog.cx) + ", " + std::to_string(dialog.cy) +
                     "], \"items\": [";
  for (std::size_t i = 0; i < dialog.items.size(); ++i) {
    const pe::DialogItem& item = dialog.items[i];
    json += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(item.id) +
            ", \"class\": " + JsonText(pe::ClassName(item.windowClass)) +
            ", \"text\": " + JsonText(pe::Utf8(item.title.name)) +
            ", \"rect\": " + Rect(item.x, item.y, item.cx, item.cy) +
            ", \"style\": " + std::to_string(item.style) + "}";
  }
  return json + "], \"icon_png\": " + JsonText(Base64(png)) + "}";
}

std::string PixelFacts(const desktop::Layout& layout, desktop::BaseUnits base) {
  std::string json = "{\"base\": [" + std::to_string(base.x) + ", " + std::to_string(base.y) +
                     "], \"size\": [" + std::to_string(layout.width) + ", " +
                     std::to_string(layout.height) + "], \"controls\": [";
  for (std::size_t i = 0; i < layout.controls.size(); ++i) {
    const desktop::Control& control = layout.controls[i];
    json += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(control.id) +
            ", \"rect\": " + Rect(control.x, control.y, control.width, control.height) + "}";
  }
  return json + "]}";
}

std::string Pair(int width, int height) {
  return "[" + std::to_string(width) + ", " + std::to_string(height) + "]";
}

// The widget of each control with a text, as the dialog's window holds it, measured once the
// window is shown and laid out.
std::string FitFacts(const pe::DialogTemplate& dialog) {
  const desktop::DialogFont font = desktop::FontOfTemplate(dialog, desktop::ScreenDotsPerInch());
  desktop::Layout layout;
  if (!desktop::LayoutOfTemplate(dialog, desktop::MeasureBaseUnits(font), layout)) return "";
  desktop::WordLayout(layout);
  desktop::StyleDialogs(font);
  desktop::DialogWindow window(layout);
  window.Show();
  while (gtk_events_pending()) gtk_main_iteration();
  GList* children = gtk_container_get_children(GTK_CONTAINER(window.Content()));
  std::string json = "{\"controls\": [";
  bool first = true;
  for (const desktop::Control& control : layout.controls) {
    if (control.text.empty()) continue;
    GtkWidget* widget = nullptr;
    for (GList* child = children; child != nullptr; child = child->next) {
      if (std::to_string(control.id) == gtk_widget_get_name(GTK_WIDGET(child->data))) {
        widget = GTK_WIDGET(child->data);
      }
    }
    // A button's text is the label inside it.
    GtkWidget* text =
        widget != nullptr && GTK_IS_BUTTON(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : widget;
    if (text == nullptr || !GTK_IS_LABEL(text)) continue;
    // The text as the label lays it out in its font, apart from any size asked for the label.
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(text)), &width, &height);
    GtkAllocation room{};
    gtk_widget_get_allocation(text, &room);
    GtkAllocation place{};
    gtk_widget_get_allocation(widget, &place);
    json += std::string(first ? "" : ", ") + "{\"id\": " + std::to_string(control.id) +
            ", \"text\": " + JsonText(control.text) + ", \"needed\": " + Pair(width, height) +
            ", \"room\": " + Pair(room.width, room.height) +
            ", \"rect\": " + Rect(place.x, place.y, place.width, place.height) + "}";
    first = false;
  }
  g_list_free(children);
  return json + "]}";
}

bool Number(const char* text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < 1 || number > 1000) return false;
  value = static_cast<int>(number);
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tavi_dialog_facts RES [--pixels BASEX BASEY | --fit LANGUAGE CATALOGUES]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  desktop::BaseUnits base;
  const bool pixels = argc == 5 && std::string(argv[2]) == "--pixels";
  const bool fit = argc == 5 && std::string(argv[2]) == "--fit";
  if (argc != 2 && !fit && !(pixels && Number(argv[3], base.x) && Number(argv[4], base.y))) {
    return Usage();
  }
  if (fit) {
    std::setlocale(LC_ALL, "");
    language::Speak(argv[4], argv[3]);
    gtk_disable_setlocale();
    if (gtk_init_check(&argc, &argv) == FALSE) {
      std::fprintf(stderr, "tavi_dialog_facts: no display\n");
      return 1;
    }
  }

  std::ifstream file(argv[1], std::ios::binary);
  const pe::Bytes res((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  pe::DialogTemplate dialog;
  if (!pe::DecodeDialogTemplate(pe::FindInResFile(res, pe::kResourceDialog, IDD_TAVI_MARLO_DIALOG),
                                dialog)) {
    std::fprintf(stderr, "tavi_dialog_facts: %s holds no dialog %d\n", argv[1],
                 IDD_TAVI_MARLO_DIALOG);
    return 1;
  }

  std::string json;
  if (fit) {
    json = FitFacts(dialog);
    if (json.empty()) {
      std::fprintf(stderr, "tavi_dialog_facts: the dialog has a control the desktop form lacks\n");
      return 1;
    }
  } else if (pixels) {
    desktop::Layout layout;
    if (!desktop::LayoutOfTemplate(dialog, base, layout)) {
      std::fprintf(stderr, "tavi_dialog_facts: the dialog has a control the desktop form lacks\n");
      return 1;
    }
    json = PixelFacts(layout, base);
  } else {
    const pe::Bytes png = pe::PngOfIconGroup(res, IDR_MAINFRAME);
    if (png.empty()) {
      std::fprintf(stderr, "tavi_dialog_facts: icon %d has no PNG art\n", IDR_MAINFRAME);
      return 1;
    }
    json = TemplateFacts(dialog, png);
  }
  json += "\n";
  return std::fwrite(json.data(), 1, json.size(), stdout) == json.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
