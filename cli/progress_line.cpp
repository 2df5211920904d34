/*
 * Fits a progress report of bytes sent into one terminal line, and redraws that line in place.
 * Update throttles the redraws and times the send. FormatProgress builds and trims the text, and
 * Draw writes it after a carriage return. Draw keeps the drawn line's width in m_lastColumns so
 * the next line can cover it. Finish ends the line and clears that width, so the next Draw starts
 * on a fresh line.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "cli/text.h"

namespace cli {
namespace {

// Update skips a redraw that comes sooner than this after the last one, unless the send is
// complete.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Back to the line's start; clear what a longer earlier line left.
constexpr char kRedraw[] = "\r";
// ESC [ K, used only when the terminal takes escapes.
constexpr char kClearToEnd[] = "\033[K";

// Divides by 1024 until the value is below 1024 or the unit is TiB. Whole bytes print without
// decimals, for example 512 gives "512 B" and 1536 gives "1.5 KiB".
std::string Size(double bytes) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  std::size_t unit = 0;
  while (bytes >= 1024 && unit + 1 < sizeof(kUnits) / sizeof(kUnits[0])) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof(text), unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

// Rounds to whole seconds, and adds an hours field only from one hour up. For example, 125 gives
// "2:05" and 3725 gives "1:02:05".
std::string Duration(double seconds) {
  const auto whole = static_cast<unsigned long long>(std::llround(seconds));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof(text), "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof(text), "%llu:%02llu", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

// Counts only UTF-8 lead bytes. Lead bytes of three- or four-byte sequences count as two columns,
// so a CJK character such as "剩" (three bytes) counts 2.
std::size_t Columns(const std::string& text) {
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    columns += byte >= 0xE0 ? 2 : 1;      // three or four bytes: a wide character
  }
  return columns;
}

std::string FormatProgress(std::uint64_t sent, std::uint64_t total, double seconds,
                           std::size_t columns) {
  // Truncates, so 999 of 1000 bytes shows 99% and 100% appears only when all is sent. A total of 0
  // shows 100%.
  const unsigned percent =
      total == 0
          ? 100U
          : static_cast<unsigned>(static_cast<double>(sent) * 100 / static_cast<double>(total));
  std::string parts[4];
  parts[0] = Size(static_cast<double>(sent)) + " / " + Size(static_cast<double>(total));
  char number[16];
  std::snprintf(number, sizeof(number), "  %3u%%", percent);
  parts[1] = number;
  // Without elapsed time or any byte sent there is no rate, so the time left shows a placeholder.
  if (seconds > 0 && sent > 0) {
    const double rate = static_cast<double>(sent) / seconds;
    parts[2] = "  " + Size(rate) + "/s";
    parts[3] =
        "  " + Format(Tr("剩余 %s"), Duration(static_cast<double>(total - sent) / rate).c_str());
  } else {
    parts[3] = "  " + Format(Tr("剩余 %s"), "--:--");
  }
  std::string line = parts[0];
  if (columns == 0) return line + parts[1] + parts[2] + parts[3];
  // One column is kept free so the cursor never reaches the last column and wraps. A width of 1
  // still gets one column.
  const std::size_t room = columns > 1 ? columns - 1 : 1;
  // The sizes part holds only digits, spaces and unit letters, so it is cut by bytes instead of
  // being dropped.
  if (line.size() > room) return line.substr(0, room);  // ASCII alone: one column a byte
  // Parts are tried in order, and the first that does not fit ends the loop. A later, shorter part
  // is not added after a skipped one.
  for (std::size_t part = 1; part < 4; ++part) {
    if (Columns(line) + Columns(parts[part]) > room) break;
    line += parts[part];
  }
  return line;
}

std::string FormatShares(const std::vector<std::pair<std::string, unsigned>>& shares,
                         std::size_t columns) {
  // A width of 0 means no limit.
  const std::size_t room = columns > 1 ? columns - 1 : (columns == 1 ? 1 : SIZE_MAX);
  std::string line;
  for (const auto& [name, percent] : shares) {
    std::string share = (line.empty() ? "" : "  ") + name + " " + std::to_string(percent) + "%";
    if (Columns(line) + Columns(share) > room) break;
    line += share;
  }
  return line;
}

ProgressLine::ProgressLine(Output output, WidthSource width, bool escapes, Clock clock)
    : m_output(std::move(output)),
      m_width(std::move(width)),
      m_escapes(escapes),
      m_clock(std::move(clock)) {}

// The first call always draws and starts the clock for the rate. A call with sent below total is
// skipped within the interval, so the final state is always drawn.
void ProgressLine::Update(std::uint64_t sent, std::uint64_t total) {
  const auto now = m_clock();
  if (!m_started) {
    m_started = true;
    m_start = now;
  } else if (sent < total && now - m_lastDraw < kRedrawInterval) {
    return;
  }
  m_lastDraw = now;
  const std::chrono::duration<double> elapsed = now - m_start;
  Draw(FormatProgress(sent, total, elapsed.count(), TerminalColumns()));
}

std::size_t ProgressLine::TerminalColumns() const { return m_width ? m_width() : 0; }

void ProgressLine::Draw(const std::string& text) {
  m_drawn = true;
  const std::size_t columns = Columns(text);
  std::string line = kRedraw + text;
  if (m_escapes) {
    line += kClearToEnd;
  } else {
    // Never past the terminal's width now: a terminal made narrower would wrap the padding.
    const std::size_t width = TerminalColumns();
    // m_lastColumns is capped at the current width minus one, so the blanks for a wider earlier
    // line fit a narrower terminal.
    const std::size_t cover = width > 1 ? std::min(m_lastColumns, width - 1) : m_lastColumns;
    if (columns < cover) line += std::string(cover - columns, ' ');
  }
  m_lastColumns = columns;
  m_output(line);
}

// Resets the remembered width so the next line does not pad over a line already ended.
void ProgressLine::Finish() {
  if (m_drawn) m_output("\n");
  m_drawn = false;
  m_lastColumns = 0;
}

}  // namespace cli
