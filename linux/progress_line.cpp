/*
 * Formats a one-line transfer status and redraws it in place through the output and clock given to
 * ProgressLine. Update records the start time on its first call and skips later calls that come
 * within kRedrawInterval of the last drawing, unless the transfer is complete. Each drawing writes
 * a carriage return, the FormatProgress text and an erase-to-end sequence. Finish writes the
 * closing newline only after something was drawn.
 */
#include "linux/progress_line.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace terminal {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Back to the line's start, and clear what a longer earlier line left.
constexpr char kRedraw[] = "\r";
constexpr char kClearToEnd[] = "\033[K";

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

// Rounds to whole seconds and shows m:ss below an hour and h:mm:ss from 3600 on. For example, 3725
// gives 1:02:05 and 65 gives 1:05.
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

std::string FormatProgress(std::uint64_t sent, std::uint64_t total, double seconds) {
  // A zero total counts as complete. Otherwise the percentage is truncated, so 999 of 1000 shows
  // 99%.
  const unsigned percent =
      total == 0
          ? 100U
          : static_cast<unsigned>(static_cast<double>(sent) * 100 / static_cast<double>(total));
  std::string line = Size(static_cast<double>(sent)) + " / " + Size(static_cast<double>(total));
  char number[16];
  std::snprintf(number, sizeof(number), "  %3u%%", percent);
  line += number;
  // Without elapsed time or any bytes sent there is no rate to divide by, so the time left is
  // shown as a placeholder.
  if (seconds > 0 && sent > 0) {
    const double rate = static_cast<double>(sent) / seconds;
    line += "  " + Size(rate) + "/s";
    // Time left is the remaining bytes over the average rate since the start. For example, 4 MiB
    // left at 1 MiB/s shows 0:04.
    line += "  剩余 " + Duration(static_cast<double>(total - sent) / rate);
  } else {
    line += "  剩余 --:--";
  }
  return line;
}

ProgressLine::ProgressLine(Output output, Clock clock)
    : output_(std::move(output)), clock_(std::move(clock)) {}

void ProgressLine::Update(std::uint64_t sent, std::uint64_t total) {
  const auto now = clock_();
  if (!started_) {
    started_ = true;
    start_ = now;
  } else if (sent < total && now - lastDraw_ < kRedrawInterval) {
    return;
  }
  lastDraw_ = now;
  // Tells Finish that a newline is owed.
  drawn_ = true;
  const std::chrono::duration<double> elapsed = now - start_;
  output_(kRedraw + FormatProgress(sent, total, elapsed.count()) + kClearToEnd);
}

void ProgressLine::Finish() {
  if (drawn_) output_("\n");
  // A second Finish without a new drawing writes nothing.
  drawn_ = false;
}

}  // namespace terminal
