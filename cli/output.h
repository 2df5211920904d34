// Where a terminal program's lines go: its standard output and error, as the system writes them.
// Every line on standard error is a message for the person at the terminal, and starts as GNU
// programs start theirs, in every language: "PROGRAM: message".
#pragma once

#include <string>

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
  bool ErrLine(const std::string& text) { return Err(Said(text) + "\n"); }

  // A line for the person at the terminal: on standard output, or on standard error once standard
  // output is kept for JSON.
  bool Tell(const std::string& line) { return m_outIsJson ? ErrLine(line) : OutLine(line); }
  // The same for a line the program says of the whole run (a summary): "PROGRAM: line" on
  // either stream.
  bool TellOfTheRun(const std::string& line) {
    return m_outIsJson ? ErrLine(line) : OutLine(Said(line));
  }
  // `text` as the program says it: "PROGRAM: text".
  std::string Said(const std::string& text) const { return m_program + ": " + text; }
  void KeepOutForJson() { m_outIsJson = true; }

 private:
  std::string m_program;
  bool m_outIsJson = false;
};

}  // namespace cli
