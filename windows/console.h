// The console program's standard output and error. To a console each text is written as UTF-16
// (WriteConsoleW), so that every character shows whatever the console's code page; to a file or
// a pipe as UTF-8 without a byte-order mark, JSON included. A write that fails (a closed pipe, a
// full disk) is a failed write that the program goes on from, never its end.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "cli/output.h"

namespace wincli {

class Console final : public cli::Output {
 public:
  Console();

  // False when standard output did not take all of it; the first such failure is said on
  // standard error, where that can still be written.
  bool Out(const std::string& text) override;
  bool Err(const std::string& text) override;

  bool OutFailed() const { return m_outFailed; }
  // Standard error is a console: the progress line is drawn there, and only there.
  bool ErrIsConsole() const { return m_err.console; }
  // The width of standard error's console in columns; 0 when it is none.
  std::size_t ErrColumns() const;

 private:
  struct Stream {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool console = false;
  };
  static Stream Standard(DWORD which);
  static bool Write(const Stream& stream, const std::string& text);

  Stream m_out;
  Stream m_err;
  bool m_outFailed = false;
};

}  // namespace wincli
