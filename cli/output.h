// Where a terminal program's lines go: its standard output and error, as the system writes them.
// Every line on standard error is a message for the person at the terminal, and starts as GNU
// programs start theirs: "PROGRAM: message".
#pragma once

#include <string>

#include "cli/text.h"

namespace cli {

class Output {
 public:
  explicit Output(const char* program) : m_program(program) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  virtual ~Output() = default;

  // False when the stream did not take all of `text` (UTF-8).
  virtual bool Out(const std::string& text) = 0;
  virtual bool Err(const std::string& text) = 0;

  bool OutLine(const std::string& text) { return Out(text + "\n"); }
  bool ErrLine(const std::string& text) {
    return Err(Format(Tr("%s：%s"), m_program.c_str(), text.c_str()) + "\n");
  }

  // A line for the person at the terminal: on standard output, or on standard error once standard
  // output is kept for JSON.
  bool Tell(const std::string& line) { return m_outIsJson ? ErrLine(line) : OutLine(line); }
  void KeepOutForJson() { m_outIsJson = true; }

 private:
  std::string m_program;
  bool m_outIsJson = false;
};

}  // namespace cli
