/*
 * Gives tests the program's texts in the test's language. Language comes from TAVI_TEST_LANGUAGE,
 * defaulting to zh_CN. zh_CN texts are returned as written; any other language is looked up in its
 * compiled catalogue, which is parsed once per language and cached. SaidFormat translates a printf
 * format before filling it in, and SystemSays returns strerror text in the environment's locale.
 */
#include "tests/linux/spoken.h"

#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace spoken {
namespace {

// A file whose first word differs from this, read in this machine's byte order, yields an empty
// catalogue.
constexpr std::uint32_t kMagic = 0x950412de;

// Returns 0 when fewer than four bytes remain. A missing or short file therefore fails the magic
// check and reads as zero entries.
std::uint32_t Word(const std::string& data, std::size_t at) {
  if (at + 4 > data.size()) return 0;
  std::uint32_t word = 0;
  std::memcpy(&word, data.data() + at, 4);
  return word;
}

// `entry` is an 8-byte table slot holding a length and then an offset. A string that would run
// past the data reads as "".
std::string Piece(const std::string& data, std::size_t entry) {
  const std::size_t length = Word(data, entry);
  const std::size_t offset = Word(data, entry + 4);
  if (offset + length > data.size()) return "";
  return data.substr(offset, length);
}

// A compiled catalogue (.mo, this machine's byte order) as a map from text to translation.
std::map<std::string, std::string> ReadCatalogue(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, std::string> texts;
  if (Word(data, 0) != kMagic) return texts;
  // The entry count and the offsets of the original and translation tables sit at bytes 8, 12 and
  // 16. Entry i is 8 * i bytes into each table.
  const std::uint32_t count = Word(data, 8);
  const std::uint32_t originals = Word(data, 12);
  const std::uint32_t translations = Word(data, 16);
  for (std::uint32_t i = 0; i < count; ++i) {
    texts[Piece(data, originals + 8 * i)] = Piece(data, translations + 8 * i);
  }
  return texts;
}

const std::map<std::string, std::string>& Catalogue(const std::string& language) {
  // A language whose catalogue is missing is cached as empty, so every later lookup in it gives
  // "".
  static std::map<std::string, std::map<std::string, std::string>> catalogues;
  const auto found = catalogues.find(language);
  if (found != catalogues.end()) return found->second;
  // TAVI_TEST_DOMAIN is pasted as a literal, giving CATALOGUES/language/LC_MESSAGES/DOMAIN.mo.
  return catalogues[language] = ReadCatalogue(std::string(TAVI_TEST_CATALOGUES) + "/" + language +
                                              "/LC_MESSAGES/" TAVI_TEST_DOMAIN ".mo");
}

}  // namespace

std::string Language() {
  const char* language = std::getenv("TAVI_TEST_LANGUAGE");
  return language != nullptr && language[0] != '\0' ? language : "zh_CN";
}

bool Chinese() { return Language() == "zh_CN"; }

std::string Said(const std::string& text) { return SaidIn(Language(), text); }

std::string SaidIn(const std::string& language, const std::string& text) {
  if (language == "zh_CN") return text;
  const std::map<std::string, std::string>& catalogue = Catalogue(language);
  const auto found = catalogue.find(text);
  return found == catalogue.end() ? "" : found->second;
}

std::string SaidFormat(const char* text, ...) {
  const std::string format = Said(text);
  va_list arguments;
  va_start(arguments, text);
  va_list again;
  va_copy(again, arguments);
  // The first call only measures the length and consumes `arguments`, so the copy feeds the second
  // call. A negative length yields "". Passing size() + 1 lets the terminator fill std::string's
  // trailing null.
  const int length = std::vsnprintf(nullptr, 0, format.c_str(), arguments);
  va_end(arguments);
  std::string said(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(&said[0], said.size() + 1, format.c_str(), again);
  va_end(again);
  return said;
}

std::string SystemSays(int error) {
  // Sets the locale from the environment only on the first call, so strerror speaks the locale the
  // test runs in.
  static const bool localised = std::setlocale(LC_ALL, "") != nullptr;
  static_cast<void>(localised);
  return std::strerror(error);
}

}  // namespace spoken
