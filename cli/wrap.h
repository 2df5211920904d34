// Text broken into lines for a terminal, as a person reads them.
#pragma once

#include <cstddef>
#include <string>

namespace cli {

// The width within which --help and the other long texts are written: a terminal's classic 80
// columns, one left free so that no line reaches the terminal's last column.
constexpr std::size_t kTextColumns = 79;

// `text` (UTF-8, one paragraph) as lines of at most `width` columns where its words allow:
// broken at spaces, which the break takes, and between two wide characters, unless a closing
// mark (，。；：）…) would begin a line or an opening one (（“…) end one. A word wider than a line
// stands alone on its own. The first line goes on from column `start`; the later ones begin with
// `indent` blanks. No newline after the last line.
std::string Wrapped(const std::string& text, std::size_t start, std::size_t indent,
                    std::size_t width = kTextColumns);

}  // namespace cli
