// Where a terminal program's lines go: its standard output and error, as the system writes them.
#pragma once

#include <string>

namespace cli {

class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  virtual ~Output() = default;

  // False when the stream did not take all of `text` (UTF-8).
  virtual bool Out(const std::string& text) = 0;
  virtual bool Err(const std::string& text) = 0;

  bool OutLine(const std::string& text) { return Out(text + "\n"); }
  bool ErrLine(const std::string& text) { return Err(text + "\n"); }

  // A line for the person at the terminal: on standard output, or on standard error once standard
  // output is kept for JSON.
  bool Tell(const std::string& line) { return m_outIsJson ? ErrLine(line) : OutLine(line); }
  void KeepOutForJson() { m_outIsJson = true; }

 private:
  bool m_outIsJson = false;
};

}  // namespace cli
