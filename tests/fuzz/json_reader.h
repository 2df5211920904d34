// A strict reader of JSON (RFC 8259) for the fuzz targets' round trips, written apart from the
// writer it checks: UTF-8 only, no trailing commas, no control characters in strings, escapes
// and surrogate pairs checked, nothing after the value but white space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace json_reader {

// One parsed JSON value. Only the fields of its kind are filled: boolean for kBool, text for
// kString and kNumber, items for kArray, members for kObject. A null leaves every field at its
// default.
struct Value {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // a string's UTF-8, or a number as written
  std::vector<Value> items;
  // Object members in input order; a repeated name is kept as a second entry, not merged.
  std::vector<std::pair<std::string, Value>> members;

  // Linear search that returns the first member of that name, or nullptr when there is none, so a
  // later duplicate is never found. The pointer is good only while this Value and its members
  // vector are unchanged.
  const Value* Member(const std::string& name) const {
    for (const auto& member : members) {
      if (member.first == name) return &member.second;
    }
    return nullptr;
  }
};

// Recursive-descent parser with m_at as its single cursor, which only moves forward. A second
// Document call starts where the first stopped.
class Reader {
 public:
  // Only a reference is kept, so the text must outlive the Reader.
  explicit Reader(const std::string& text) : m_text(text) {}

  // Succeeds only when one value is read and nothing but white space follows it: "[1] " passes,
  // while "[1] 2" and "" fail.
  std::optional<Value> Document() {
    Value value;
    if (!ReadValue(value, 0)) return std::nullopt;
    SkipSpace();
    if (m_at != m_text.size()) return std::nullopt;
    return value;
  }

 private:
  // The top value is at depth 0 and each array or object reads its children one deeper. Containers
  // may therefore sit at depths 0 to 64, and any value at depth 65 fails, which bounds the
  // recursion.
  static constexpr int kDeepest = 64;

  // Only JSON's four white-space characters are skipped; anything else, a form feed for example,
  // stays and fails the parse.
  void SkipSpace() {
    while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                    m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
      ++m_at;
    }
  }
  // Skips white space before looking, so callers need not.
  bool Take(char c) {
    SkipSpace();
    if (m_at < m_text.size() && m_text[m_at] == c) {
      ++m_at;
      return true;
    }
    return false;
  }
  // Skips no white space and checks nothing after the word, so "nullx" matches "null" here and the
  // leftover "x" fails later. compare stops at the end of the text, so a short tail just
  // mismatches.
  bool Word(const char* word) {
    const std::string w = word;
    if (m_text.compare(m_at, w.size(), w) != 0) return false;
    m_at += w.size();
    return true;
  }

  // Dispatches on the first non-space character. Anything that is not a container, string or
  // literal is tried as a number, and ReadNumber rejects stray characters.
  bool ReadValue(Value& value, int depth) {
    if (depth > kDeepest) return false;
    SkipSpace();
    if (m_at >= m_text.size()) return false;
    const char c = m_text[m_at];
    if (c == '{') return ReadObject(value, depth);
    if (c == '[') return ReadArray(value, depth);
    if (c == '"') {
      value.kind = Value::Kind::kString;
      return ReadString(value.text);
    }
    // kind already defaults to kNull, so nothing is set.
    if (Word("null")) return true;
    if (Word("true") || Word("false")) {
      value.kind = Value::Kind::kBool;
      // Tells the two words apart by their last two characters: "true" ends in "ue", "false" in
      // "se".
      value.boolean = m_text[m_at - 1] == 'e' && m_text[m_at - 2] == 'u';
      return true;
    }
    return ReadNumber(value);
  }

  // Entered with m_at on the '{'. Each member needs a string name, a colon and a value. A trailing
  // comma fails because the name check then finds '}' instead of '"'.
  bool ReadObject(Value& value, int depth) {
    value.kind = Value::Kind::kObject;
    ++m_at;
    if (Take('}')) return true;
    do {
      SkipSpace();
      std::string name;
      // SkipSpace comes first so the quote test sees the name itself, since ReadString expects
      // m_at on the opening quote.
      if (m_at >= m_text.size() || m_text[m_at] != '"' || !ReadString(name) || !Take(':')) {
        return false;
      }
      Value member;
      if (!ReadValue(member, depth + 1)) return false;
      value.members.emplace_back(std::move(name), std::move(member));
    } while (Take(','));
    return Take('}');
  }

  // Same shape as ReadObject. "[1,]" fails because ReadValue on ']' falls through to ReadNumber,
  // which finds no digit.
  bool ReadArray(Value& value, int depth) {
    value.kind = Value::Kind::kArray;
    ++m_at;
    if (Take(']')) return true;
    do {
      Value item;
      if (!ReadValue(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
    } while (Take(','));
    return Take(']');
  }

  // Checks the JSON number grammar and keeps the matched text as written, with no conversion and
  // no range limit. A leading zero takes no further digits, so "012" reads "0" and leaves "12" for
  // the caller to reject. "1.", ".5", "1e" and "+1" all fail.
  bool ReadNumber(Value& value) {
    const std::size_t start = m_at;
    const auto digits = [&] {
      const std::size_t from = m_at;
      while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') ++m_at;
      return m_at - from;
    };
    if (m_at < m_text.size() && m_text[m_at] == '-') ++m_at;
    if (m_at < m_text.size() && m_text[m_at] == '0') {
      ++m_at;
    } else if (digits() == 0) {
      return false;
    }
    if (m_at < m_text.size() && m_text[m_at] == '.') {
      ++m_at;
      if (digits() == 0) return false;
    }
    if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
      ++m_at;
      if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-')) ++m_at;
      if (digits() == 0) return false;
    }
    value.kind = Value::Kind::kNumber;
    value.text = m_text.substr(start, m_at - start);
    return true;
  }

  // Encodes one code point as 1 to 4 UTF-8 bytes. For example, U+00E9 gives 0xC3 0xA9, that is
  // 0xC0|0x03 and 0x80|0x29. ReadString only passes values up to U+10FFFF that are not lone
  // surrogates.
  static void Append(char32_t c, std::string& out) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // Reads exactly four hex digits of either case into one 16-bit unit. A bad digit leaves the
  // cursor partway, but the whole parse fails anyway.
  bool Hex4(char32_t& unit) {
    if (m_at + 4 > m_text.size()) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = m_text[m_at++];
      unit <<= 4;
      if (h >= '0' && h <= '9') {
        unit |= static_cast<char32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        unit |= static_cast<char32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        unit |= static_cast<char32_t>(h - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // One UTF-8 sequence, checked as the standard has it: shortest form, no surrogates.
  bool CopyUtf8(std::string& out) {
    // The lead byte fixes the length and the payload bits, and least is the smallest value that
    // length may encode. So the overlong 0xC0 0x80 for U+0000 gives 0 < 0x80 and fails.
    const auto lead = static_cast<unsigned char>(m_text[m_at]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      length = 1, value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, value = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text fails instead of reading past it.
    if (m_at + length > m_text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(m_text[m_at + i]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    // Leads 0xF5 to 0xF7 pass the four-byte mask but always decode above 0x10FFFF, and they fail
    // here.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    out.append(m_text, m_at, length);
    m_at += length;
    return true;
  }

  // Entered with m_at on the opening quote. Raw bytes are copied unchanged through CopyUtf8 and
  // escapes are decoded. Fails on an unescaped byte below 0x20, an unknown escape, or a missing
  // closing quote.
  bool ReadString(std::string& out) {
    ++m_at;  // the opening quote
    while (m_at < m_text.size()) {
      const auto c = static_cast<unsigned char>(m_text[m_at]);
      if (c == '"') {
        ++m_at;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        if (!CopyUtf8(out)) return false;
        continue;
      }
      // A backslash as the text's last byte has nothing to escape.
      if (++m_at >= m_text.size()) return false;
      const char e = m_text[m_at++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t unit = 0;
          if (!Hex4(unit)) return false;
          // A low surrogate is only valid right after a high one, so on its own it fails.
          if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          Append(unit, out);
          break;
        }
        default:
          return false;
      }
    }
    // Reached only when the text ends before a closing quote.
    return false;
  }

  const std::string& m_text;
  std::size_t m_at = 0;
};

}  // namespace json_reader
