// What the desktop dialog's end-to-end test compares the running dialog with, read from a compiled
// resource file by the readers the dialog program itself uses, printed as one JSON document:
//
//   tavi_dialog_facts RES
//     {"caption", "size": [cx, cy], "items": [{"id", "class", "text", "rect": [x, y, cx, cy],
//      "style"}], "icon_png": base64}, all in dialog units as the template holds them;
//   tavi_dialog_facts RES --pixels BASEX BASEY
//     {"base": [x, y], "size": [width, height], "controls": [{"id", "rect": [x, y, w, h]}]},
//     the client area and each control in pixels, as the dialog converts them for these base units.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/dialog_template.h"
#include "formats/resource_file.h"
#include "formats/text.h"
#include "linux/desktop/dialog_layout.h"
#include "linux/terminal/json_text.h"
#include "res/resource.h"

namespace {

using terminal::JsonText;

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

bool Number(const char* text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < 1 || number > 1000) return false;
  value = static_cast<int>(number);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: tavi_dialog_facts RES [--pixels BASEX BASEY]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  desktop::BaseUnits base;
  const bool pixels = argc == 5 && std::string(argv[2]) == "--pixels";
  if (argc != 2 && !(pixels && Number(argv[3], base.x) && Number(argv[4], base.y))) return Usage();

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
  if (pixels) {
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
