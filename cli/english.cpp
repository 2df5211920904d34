/*
 * Finds a text's English by binary search over pointers to the catalogue's entries. The pointers
 * are sorted by their Chinese text once, on the first call, and a text with no entry comes back
 * unchanged.
 */
#include "cli/english.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cli {
namespace {

bool Before(const EnglishText* a, const EnglishText* b) {
  return std::strcmp(a->chinese, b->chinese) < 0;
}

}  // namespace

const char* English(const char* text) {
  // Sorted on first use, by the C++ runtime's thread-safe initialisation of a local.
  static const std::vector<const EnglishText*> sorted = [] {
    std::vector<const EnglishText*> entries;
    entries.reserve(kEnglishTextCount);
    for (std::size_t i = 0; i < kEnglishTextCount; ++i) entries.push_back(&kEnglishTexts[i]);
    std::sort(entries.begin(), entries.end(), Before);
    return entries;
  }();
  const EnglishText wanted = {text, nullptr};
  // Before reads only `chinese`, so the key's `english` stays null. lower_bound gives the first
  // entry not below `text`, and it is a match only if the two are equal.
  const auto found = std::lower_bound(sorted.begin(), sorted.end(), &wanted, Before);
  return found != sorted.end() && std::strcmp((*found)->chinese, text) == 0 ? (*found)->english
                                                                            : text;
}

}  // namespace cli
