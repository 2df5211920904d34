// Decoding of an extended dialog template (the DIALOGEX form of an RT_DIALOG resource).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/byte_reader.h"

namespace pe {

// A field that holds nothing, a number (ordinal not 0) or a text.
struct NameOrOrdinal {
  std::uint16_t ordinal = 0;
  std::u16string name;
};

struct DialogItem {
  std::uint32_t helpId = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t id = 0;
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
  std::uint16_t extraCount = 0;
};

struct DialogTemplate {
  std::uint16_t version = 0;
  std::uint16_t signature = 0;
  std::uint32_t helpId = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::u16string title;
  bool hasFont = false;  // the style has DS_SETFONT
  std::uint16_t pointSize = 0;
  std::uint16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t charset = 0;
  std::u16string typeface;
  std::vector<DialogItem> items;
};

// False when the data is not a complete extended template.
bool DecodeDialogTemplate(const Bytes& data, DialogTemplate& dialog);

// The name of a predefined control class given by its ordinal ("Button" for 0x80, ...); a class
// given by name keeps its name as written.
std::string ClassName(const NameOrOrdinal& windowClass);

}  // namespace pe
