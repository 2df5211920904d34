/*
 * Looks up the standard output and error handles once and notes which are consoles. Each text is
 * written in pieces of at most kPieceChars: as UTF-16 through WriteConsoleW to a console, or as
 * its UTF-8 bytes unchanged to anything else. Out reports only its first failure, on standard
 * error.
 */
#include "windows/console.h"

#include "cli/text.h"
#include "windows/system_words.h"
#include "windows/wide_text.h"

namespace wincli {
namespace {

// A write is taken in pieces no larger than this, so that a long list reaches an old console
// (whose buffer for one call is bounded) whole.
constexpr std::size_t kPieceChars = 8192;

}  // namespace

Console::Console() : m_out(Standard(STD_OUTPUT_HANDLE)), m_err(Standard(STD_ERROR_HANDLE)) {}

Console::Stream Console::Standard(DWORD which) {
  Stream stream;
  stream.handle = ::GetStdHandle(which);
  DWORD mode = 0;
  // A console answers for its mode; a file, a pipe or the null device does not.
  stream.console = stream.handle != nullptr && stream.handle != INVALID_HANDLE_VALUE &&
                   ::GetFileType(stream.handle) == FILE_TYPE_CHAR &&
                   ::GetConsoleMode(stream.handle, &mode) != FALSE;
  return stream;
}

bool Console::Write(const Stream& stream, const std::string& text) {
  if (stream.handle == nullptr || stream.handle == INVALID_HANDLE_VALUE) return false;
  if (stream.console) {
    const std::wstring wide = WideOf(text);
    for (std::size_t at = 0; at < wide.size();) {
      // Example: 20000 characters go as 8192, 8192 and 3616. If a call takes fewer, the next piece
      // starts where it stopped.
      const std::size_t piece = wide.size() - at < kPieceChars ? wide.size() - at : kPieceChars;
      DWORD written = 0;
      // A call that succeeds but writes nothing counts as a failure, because the loop would
      // otherwise never advance.
      if (!::WriteConsoleW(stream.handle, wide.data() + at, static_cast<DWORD>(piece), &written,
                           nullptr) ||
          written == 0) {
        return false;
      }
      at += written;
    }
    return true;
  }
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t piece = text.size() - at < kPieceChars ? text.size() - at : kPieceChars;
    DWORD written = 0;
    if (!::WriteFile(stream.handle, text.data() + at, static_cast<DWORD>(piece), &written,
                     nullptr) ||
        written == 0) {
      return false;
    }
    at += written;
  }
  return true;
}

bool Console::Out(const std::string& text) {
  if (Write(m_out, text)) return true;
  // Read at once, before ErrLine's own writes can replace the error code.
  const DWORD error = ::GetLastError();
  // Only the first failure is said, so a closed pipe does not add a line for every later write.
  if (!m_outFailed) {
    m_outFailed = true;
    ErrLine(std::string(kSystem.program) + ": " +
            cli::Format(cli::Tr("标准输出无法写入：%s"),
                        kSystem.errorText(static_cast<int>(error)).c_str()));
  }
  return false;
}

bool Console::Err(const std::string& text) { return Write(m_err, text); }

std::size_t Console::ErrColumns() const {
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  if (!m_err.console || !::GetConsoleScreenBufferInfo(m_err.handle, &info)) return 0;
  // The width of the visible window, not of the buffer: Left 0 and Right 119 give 120 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

}  // namespace wincli
