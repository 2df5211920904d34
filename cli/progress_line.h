// The progress line on a terminal: bytes sent of total, percent, rate and time left, fitted to
// the terminal's width, redrawn in place at most ten times a second and finished with a newline.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cli {

// The columns that `text` (UTF-8) takes on a terminal: the wide characters of East Asian
// scripts, the only ones the line holds beyond ASCII, take two.
std::size_t Columns(const std::string& text);

// The line for several sends at once: each one's name and percentage, as many as fit in one
// column less than `columns` (0: no limit).
std::string FormatShares(const std::vector<std::pair<std::string, unsigned>>& shares,
                         std::size_t columns);

// The line's text for `sent` of `total` bytes after `seconds` of sending. With `columns` (0: no
// limit) it leaves out the time left, then the rate, then the percentage, until it fits in one
// column less, so that the terminal never wraps it.
std::string FormatProgress(std::uint64_t sent, std::uint64_t total, double seconds,
                           std::size_t columns = 0);

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Output = std::function<void(const std::string& text)>;
  // The terminal's width now (0 when unknown), asked at each redraw so that a resize is followed.
  using WidthSource = std::function<std::size_t()>;

  // `escapes`: the terminal clears to the line's end on ESC [ K; without it (TERM=dumb) a
  // shorter line is padded with blanks over the longer one before it.
  ProgressLine(Output output, WidthSource width, bool escapes,
               Clock clock = std::chrono::steady_clock::now);

  // Redraws unless the last redraw was less than a tenth of a second ago; the finished state is
  // always drawn.
  void Update(std::uint64_t sent, std::uint64_t total);
  // Redraws the line with a text of the caller's, already fitted.
  void Draw(const std::string& text);
  // Ends the line, if one was drawn.
  void Finish();
  bool Drawn() const { return m_drawn; }
  // The terminal's width now, 0 when unknown.
  std::size_t TerminalColumns() const;

 private:
  Output m_output;
  WidthSource m_width;
  bool m_escapes;
  Clock m_clock;
  std::chrono::steady_clock::time_point m_start{};
  std::chrono::steady_clock::time_point m_lastDraw{};
  std::size_t m_lastColumns = 0;
  bool m_started = false;
  bool m_drawn = false;
};

}  // namespace cli
