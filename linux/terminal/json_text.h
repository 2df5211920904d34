// A text as a JSON string: quoted, with quotes, backslashes and control characters escaped. The
// text is UTF-8 and stays so.
#pragma once

#include <cstdio>
#include <string>

namespace terminal {

inline std::string JsonText(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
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

}  // namespace terminal
