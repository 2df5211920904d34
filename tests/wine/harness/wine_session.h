// One headless X server and one throwaway Wine prefix for a test program's whole run, and the
// means to start the tool in it and work it with the driver.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "facts/facts.h"
#include "tests/wine/driver/wait_limit.h"
#include "tests/wine/harness/process.h"

namespace harness {

// The dialog's caption, by which the driver finds it.
constexpr char kDialogCaption[] = TAVI_DIALOG_CAPTION;
constexpr int kWineTimeoutMs = 30000;
// A driver command's process: its own limit, and the time Wine may take to start it.
constexpr int kDriverTimeoutMs = static_cast<int>(driver::kDefaultWaitMs) + kWineTimeoutMs;
constexpr char kToolExe[] = "tavi_marlo.exe";

class WineSession {
 public:
  // Boots the session on first use; it lives until the program ends.
  static WineSession& Get();

  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;
  ~WineSession();

  bool Ready() const { return m_ready; }
  const std::string& Failure() const { return m_failure; }
  const std::string& Prefix() const { return m_prefix; }
  const std::string& Display() const { return m_display; }
  // A fresh folder under the session's own, removed with it.
  std::string NewFolder(const std::string& name);

  RunResult Wine(const std::vector<std::string>& args, int timeoutMs = kWineTimeoutMs,
                 const std::vector<std::string>& env = {});
  RunResult Driver(const std::vector<std::string>& args, int timeoutMs = kDriverTimeoutMs);
  // The lookups alone, on the real platform.
  RunResult Probe(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  // Saves a picture of the whole screen and gives its path, or an empty text.
  std::string Screenshot(const std::string& name);

  // The Windows form (Z:\...) of a path of this system.
  static std::string WindowsPath(const std::string& path);

 private:
  WineSession();
  bool Boot();

  bool m_ready = false;
  std::string m_failure;
  std::string m_root;
  std::string m_prefix;
  std::string m_display;
  int m_folders = 0;
};

// The tool, started under Wine in a folder of its own.
class Tool {
 public:
  Tool() = default;
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  // Starts the tool (or a test build of it, by its file name) with `cwd` as its current
  // directory and waits for its dialog; when it gives up, Failure() says why.
  bool Start(const std::string& cwd, const std::vector<std::string>& env = {},
             const std::string& exe = kToolExe);
  const std::string& Failure() const { return m_failure; }
  bool WaitExit(int timeoutMs) { return m_process.WaitExit(timeoutMs); }
  bool Running() const { return m_process.Running(); }
  int ExitCode() const { return m_process.ExitCode(); }
  void Kill() { m_process.Kill(); }
  const std::string& Log() const { return m_log; }

 private:
  Background m_process;
  std::string m_log;
  std::string m_failure;
};

// "key=value" lines of a driver run; repeated keys keep their lines in `lines`.
struct DriverOutput {
  std::map<std::string, std::string> values;
  std::vector<std::string> lines;
  // The value of `key`, or "<missing>".
  std::string operator[](const std::string& key) const {
    const auto found = values.find(key);
    return found != values.end() ? found->second : "<missing>";
  }
};
DriverOutput ParseDriverOutput(const std::string& out);

// A text of the tool in UTF-8, as the driver prints it.
std::string Utf8(const wchar_t* text);

// A text with its backslashes doubled, as the driver prints texts and Wine logs them.
std::string DoubledBackslashes(const std::string& text);

}  // namespace harness
