// A text as a JSON string: quoted, with quotes, backslashes and control characters escaped. The
// text is UTF-8 and stays so; bytes of it that are not (a device's serial number, a file name)
// become U+FFFD, since JSON carries nothing but UTF-8.
#pragma once

#include <cstdio>
#include <string>

#include "platform/utf8.h"

namespace cli {

inline std::string JsonText(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : platform::ValidUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

inline std::string JsonTextOrNull(const std::string& text) {
  return text.empty() ? "null" : JsonText(text);
}

}  // namespace cli
