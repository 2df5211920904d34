/*
 * Decodes an extended dialog template (version 1, signature 0xFFFF) into a DialogTemplate with its
 * items, and names item window classes. Every read goes through one ByteReader, so truncated data
 * reads as zero and makes the result false; the header, the optional font block and each item are
 * read in order, with at tracking the position.
 */
#include "formats/dialog_template.h"

#include <array>

#include "formats/text.h"

namespace pe {
namespace {

constexpr std::uint16_t kExtendedSignature = 0xFFFF;
constexpr std::uint32_t kDsSetFont = 0x40;  // also part of DS_SHELLFONT

// A lone 0 means none, 0xFFFF is followed by a 16-bit ordinal, and anything else starts a
// null-terminated UTF-16 name.
NameOrOrdinal ReadNameOrOrdinal(ByteReader& in, std::size_t& at) {
  NameOrOrdinal field;
  const std::uint16_t first = in.U16(at);
  if (first == 0x0000) {
    at += 2;
  } else if (first == 0xFFFF) {
    field.ordinal = in.U16(at + 2);
    at += 4;
  } else {
    field.name = in.Text16(at);
  }
  return field;
}

std::int16_t S16(ByteReader& in, std::size_t at) { return static_cast<std::int16_t>(in.U16(at)); }

}  // namespace

bool DecodeDialogTemplate(const Bytes& data, DialogTemplate& dialog) {
  ByteReader in(data);
  dialog = DialogTemplate{};
  dialog.version = in.U16(0);
  dialog.signature = in.U16(2);
  if (dialog.version != 1 || dialog.signature != kExtendedSignature) return false;
  dialog.helpId = in.U32(4);
  dialog.exStyle = in.U32(8);
  dialog.style = in.U32(12);
  const std::uint16_t count = in.U16(16);
  dialog.x = S16(in, 18);
  dialog.y = S16(in, 20);
  dialog.cx = S16(in, 22);
  dialog.cy = S16(in, 24);
  std::size_t at = 26;
  dialog.menu = ReadNameOrOrdinal(in, at);
  dialog.windowClass = ReadNameOrOrdinal(in, at);
  dialog.title = in.Text16(at);
  dialog.hasFont = (dialog.style & kDsSetFont) != 0;
  if (dialog.hasFont) {
    dialog.pointSize = in.U16(at);
    dialog.weight = in.U16(at + 2);
    dialog.italic = in.U8(at + 4);
    dialog.charset = in.U8(at + 5);
    at += 6;
    dialog.typeface = in.Text16(at);
  }
  for (std::uint16_t i = 0; i < count && in.Ok(); ++i) {
    // Items begin on 4-byte boundaries: a title ending at offset 41 puts the next item at 44.
    at = Align4(at);
    DialogItem item;
    item.helpId = in.U32(at);
    item.exStyle = in.U32(at + 4);
    item.style = in.U32(at + 8);
    item.x = S16(in, at + 12);
    item.y = S16(in, at + 14);
    item.cx = S16(in, at + 16);
    item.cy = S16(in, at + 18);
    item.id = in.U32(at + 20);
    at += 24;
    item.windowClass = ReadNameOrOrdinal(in, at);
    item.title = ReadNameOrOrdinal(in, at);
    item.extraCount = in.U16(at);
    at += 2 + item.extraCount;
    // The zero-length check fails the reader when skipping the creation bytes left at past the
    // end.
    in.Has(at, 0);
    dialog.items.push_back(item);
  }
  return in.Ok();
}

std::string ClassName(const NameOrOrdinal& windowClass) {
  static constexpr std::array<const char*, 6> kPredefined{"Button",  "Edit",      "Static",
                                                          "ListBox", "ScrollBar", "ComboBox"};
  // Ordinals 0x80 to 0x85 name the predefined classes, so 0x82 gives "Static"; other nonzero
  // ordinals print as "#n".
  if (windowClass.ordinal >= 0x80 && windowClass.ordinal < 0x80 + kPredefined.size()) {
    return kPredefined[windowClass.ordinal - 0x80u];
  }
  if (windowClass.ordinal != 0) return "#" + std::to_string(windowClass.ordinal);
  return Utf8(windowClass.name);
}

}  // namespace pe
