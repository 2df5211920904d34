/*
 * Boots one session per test program, lazily in the static instance behind Get: it makes a
 * temporary root folder, then runs the recipe's start, whose "set NAME=value" and "unset NAME"
 * lines are applied to this process's environment so that every later wine command inherits them.
 * Wine, Driver and Probe put the wine launcher and a 64-bit program in front of the arguments and
 * go through Run. Tool starts the tool as a Background process logging into its folder and polls
 * the driver until the dialog can be read. The destructor stops the session through the recipe and
 * removes the root with everything under it.
 */
#include "tests/wine/harness/wine_session.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/linux/utf8.h"

namespace harness {
namespace {

// The session's recipe, shared with the scripts that run the tool.
const std::string kRecipe = TAVI_SOURCE_DIR "/tools/wine-env.sh";
// The recipe waits at most 240 s for the prefix's first boot, and a little for the rest.
constexpr int kStartTimeoutMs = 420000;
// The limit for the recipe's stop, run from the destructor.
constexpr int kStopTimeoutMs = 60000;
// The first start in a new prefix builds the font cache and takes a while: the tool's dialog
// has this long to appear, looked for in turns of at most kDialogLookMs, so that a tool that
// ends without one is noticed.
constexpr int kDialogTimeoutMs = 180000;
constexpr int kDialogLookMs = 10000;

// A program of the 64-bit build.
std::string X64Program(const std::string& name) { return TAVI_X64_DIR "/" + name; }

}  // namespace

// The function-local static is built on the first call and destroyed at program exit, which is
// when the recipe's stop runs.
WineSession& WineSession::Get() {
  static WineSession session;
  return session;
}

// The failure is printed once here; each test's SetUp reports it again through Failure().
WineSession::WineSession() {
  m_ready = Boot();
  if (!m_ready) std::fprintf(stderr, "wine session: %s\n", m_failure.c_str());
}

WineSession::~WineSession() {
  // m_root is empty only when no temporary folder was made; otherwise the stop runs even after a
  // failed start, and the removal ignores errors.
  if (!m_root.empty()) {
    Run({kRecipe, "stop", m_root}, kStopTimeoutMs);
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
}

bool WineSession::Boot() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tavi-wine-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern becomes the folder's real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    m_failure = "no temporary folder";
    return false;
  }
  m_root = pattern;
  // The recipe prints the session's settings; every wine command must see them, or windows get
  // no display.
  const RunResult started = Run({kRecipe, "start", m_root, "headless"}, kStartTimeoutMs);
  if (started.exitCode != 0) {
    m_failure = "the Wine session did not start: " + started.err;
    return false;
  }
  std::istringstream lines(started.out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    // E.g. "set WINEPREFIX=/x/p" calls setenv("WINEPREFIX", "/x/p"); a "set" line without '=' and
    // lines in any other form are ignored.
    if (line.rfind("set ", 0) == 0 && equals != std::string::npos) {
      setenv(line.substr(4, equals - 4).c_str(), line.substr(equals + 1).c_str(), 1);
    } else if (line.rfind("unset ", 0) == 0) {
      unsetenv(line.substr(6).c_str());
    }
  }
  // Both must be present after the recipe's lines are applied, whether they came from the recipe
  // or were already set.
  const char* prefix = getenv("WINEPREFIX");
  const char* display = getenv("DISPLAY");
  if (prefix == nullptr || display == nullptr) {
    m_failure = "the Wine session gave no prefix or display";
    return false;
  }
  m_prefix = prefix;
  m_display = display;
  return true;
}

std::string WineSession::NewFolder(const std::string& name) {
  // The counter keeps folders unique even when a name repeats; e.g. the third call with "T-a"
  // gives root + "/3-T-a".
  const std::string path = m_root + "/" + std::to_string(++m_folders) + "-" + name;
  std::filesystem::create_directories(path);
  return path;
}

RunResult WineSession::Wine(const std::vector<std::string>& args, int timeoutMs,
                            const std::vector<std::string>& env) {
  std::vector<std::string> argv = {"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
  // An empty cwd leaves the program in this process's current directory.
  return Run(argv, timeoutMs, "", env);
}

RunResult WineSession::Probe(const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
  std::vector<std::string> argv = {X64Program("tavi_probe.exe")};
  argv.insert(argv.end(), args.begin(), args.end());
  return Wine(argv, kWineTimeoutMs, env);
}

RunResult WineSession::Driver(const std::vector<std::string>& args, int timeoutMs) {
  std::vector<std::string> argv = {X64Program("tavi_driver.exe")};
  argv.insert(argv.end(), args.begin(), args.end());
  return Wine(argv, timeoutMs);
}

std::string WineSession::Screenshot(const std::string& name) {
  // Kept beside the build, unlike the session's folder.
  std::filesystem::create_directories(TAVI_SCREENSHOT_DIR);
  const std::string path = std::string(TAVI_SCREENSHOT_DIR) + "/" + name + ".png";
  // Captures the root window of the session's display with the import command; a failure gives an
  // empty path rather than a test failure.
  const RunResult result =
      Run({"import", "-display", m_display, "-window", "root", path}, kWineTimeoutMs);
  return result.exitCode == 0 ? path : std::string();
}

std::string WineSession::WindowsPath(const std::string& path) {
  // Maps the path onto drive Z: by adding the letter and turning slashes into backslashes, e.g.
  // "/tmp/a" gives "Z:\tmp\a".
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

bool Tool::Start(const std::string& cwd, const std::vector<std::string>& env,
                 const std::string& exe) {
  WineSession& session = WineSession::Get();
  // The log lies in the tool's folder and is appended to on each start there.
  m_log = cwd + "/tool.log";
  m_failure.clear();
  if (!m_process.Start({"wine", X64Program(exe)}, cwd, m_log, env)) {
    m_failure = "the tool could not be started";
    return false;
  }
  // The dialog is there once the driver can read it.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kDialogTimeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Each look asks the driver to wait at most 10000 ms, or less once under 10 s are left;
    // std::max keeps the value sent from going negative after the deadline has passed.
    const int lookMs = static_cast<int>(std::min<long long>(left, kDialogLookMs));
    const RunResult look = session.Driver(
        {"dump", kDialogCaption, std::to_string(std::max(lookMs, 0))}, lookMs + kWineTimeoutMs);
    if (look.exitCode == 0) return true;
    std::ostringstream last;
    last << "the driver's last look: " << look;
    // WaitExit(0) makes a single check, so a tool that ended without a dialog is caught after one
    // failed look instead of at the deadline.
    if (m_process.WaitExit(0)) {
      m_failure = "the tool ended with " + std::to_string(m_process.ExitCode()) +
                  " without showing its dialog; " + last.str();
      return false;
    }
    // A look shorter than kDialogLookMs was the last one the deadline allowed, so the search ends
    // here.
    if (lookMs < kDialogLookMs) {
      m_failure = "no dialog within " + std::to_string(kDialogTimeoutMs / 1000) +
                  " s, the tool still running; " + last.str();
      return false;
    }
  }
}

std::string Utf8(const wchar_t* text) { return platform::linux_os::Utf8FromWide(text); }

std::string DoubledBackslashes(const std::string& text) {
  std::string doubled;
  // E.g. "Z:\a" becomes "Z:\\a".
  for (char c : text) doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return doubled;
}

DriverOutput ParseDriverOutput(const std::string& out) {
  DriverOutput parsed;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    parsed.lines.push_back(line);
    const auto equals = line.find('=');
    if (equals != std::string::npos) {
      // Splits at the first '=', so "box.text=a=b" gives key "box.text" and value "a=b"; with a
      // repeated key, the last value wins in values, while lines keeps all of them.
      parsed.values[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return parsed;
}

}  // namespace harness
