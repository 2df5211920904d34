// The progress line on a terminal: bytes sent of total, percent, rate and time left, redrawn in
// place at most ten times a second and finished with a newline.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace terminal {

// The line's text for `sent` of `total` bytes after `seconds` of sending.
std::string FormatProgress(std::uint64_t sent, std::uint64_t total, double seconds);

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Output = std::function<void(const std::string& text)>;

  explicit ProgressLine(Output output, Clock clock = std::chrono::steady_clock::now);

  // Redraws unless the last redraw was less than a tenth of a second ago; the finished state is
  // always drawn.
  void Update(std::uint64_t sent, std::uint64_t total);
  // Ends the line, if one was drawn.
  void Finish();

 private:
  Output output_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point lastDraw_{};
  bool started_ = false;
  bool drawn_ = false;
};

}  // namespace terminal
