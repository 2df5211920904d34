// English, compiled into the terminal programs from the English catalogue (po/en.po) at build
// time, so that it needs no catalogue on the disk: a lookup for cli::SetLookup.
#pragma once

#include <cstddef>

namespace cli {

struct EnglishText {
  const char* chinese;  // the text as written in the code
  const char* english;
};

// `text` in English, or `text` itself where the catalogue has no translation of it.
const char* English(const char* text);

// The catalogue, in no particular order.
extern const EnglishText kEnglishTexts[];
extern const std::size_t kEnglishTextCount;

}  // namespace cli
