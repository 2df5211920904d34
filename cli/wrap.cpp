/*
 * Wraps a UTF-8 paragraph in two passes: Words cuts it into unbreakable pieces, each with the
 * count of spaces before it, and Wrapped places them greedily, breaking to an indented line when
 * the next piece and its spaces would pass the width.
 */
#include "cli/wrap.h"

#include <vector>

#include "cli/progress_line.h"

namespace cli {
namespace {

// Wide marks that close what comes before them, and that open what follows them.
constexpr const char* kClosing[] = {"，", "。", "、", "；", "：", "？", "！", "）",
                                    "」", "』", "】", "》", "”",  "’",  "…"};
constexpr const char* kOpening[] = {"（", "「", "『", "【", "《", "“", "‘"};

template <std::size_t count>
bool Among(const std::string& character, const char* const (&marks)[count]) {
  for (const char* mark : marks) {
    if (character == mark) return true;
  }
  return false;
}

// UTF-8 lead byte to sequence length; a continuation or stray byte counts as one, so the walk
// always advances.
std::size_t LengthOf(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// What a line may not be broken within, with the blanks before it.
struct Word {
  std::size_t blanks = 0;
  std::string text;
};

std::vector<Word> Words(const std::string& text) {
  std::vector<Word> words;
  std::size_t blanks = 0;
  std::string previous;  // the last character of the last word
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = LengthOf(static_cast<unsigned char>(text[at]));
    const std::string character = text.substr(at, length);
    at += length;
    if (character == " ") {
      ++blanks;
      continue;
    }
    const bool wide = Columns(character) == 2;
    // Without a space between, a character joins the last word unless both are wide; a closing
    // mark still joins, and so does anything after an opening mark, so "你好。" gives "你" and "好。".
    const bool joined = !words.empty() && blanks == 0 &&
                        (!wide || Columns(previous) != 2 || Among(character, kClosing) ||
                         Among(previous, kOpening));
    if (joined) {
      words.back().text += character;
    } else {
      words.push_back({blanks, character});
    }
    blanks = 0;
    previous = character;
  }
  return words;
}

}  // namespace

std::string Wrapped(const std::string& text, std::size_t start, std::size_t indent,
                    std::size_t width) {
  std::string lines;
  std::size_t column = start;
  bool lineEmpty = true;
  for (const Word& word : Words(text)) {
    const std::size_t columns = Columns(word.text);
    // Only a nonempty line breaks, so a piece wider than the line still gets a line of its own.
    if (!lineEmpty && column + word.blanks + columns > width) {
      lines += "\n" + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    const std::size_t blanks = lineEmpty ? 0 : word.blanks;
    lines += std::string(blanks, ' ') + word.text;
    column += blanks + columns;
    lineEmpty = false;
  }
  return lines;
}

}  // namespace cli
