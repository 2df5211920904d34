#include "tests/wine/harness/wine_session.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace harness {
namespace {

constexpr int kBootTimeoutMs = 240000;
constexpr int kDialogTimeoutMs = 20000;
constexpr int kDialogTries = 6;

// A program of the 64-bit build.
std::string X64Program(const std::string& name) { return TAVI_X64_DIR "/" + name; }

}  // namespace

WineSession& WineSession::Get() {
  static WineSession session;
  return session;
}

WineSession::WineSession() {
  m_ready = Boot();
  if (!m_ready) std::fprintf(stderr, "wine session: %s\n", m_failure.c_str());
}

WineSession::~WineSession() {
  if (!m_prefix.empty()) {
    Run({"wineserver", "-k"}, 10000);
    Run({"wineserver", "-w"}, 10000);
  }
  if (m_xvfb > 0) {
    kill(m_xvfb, SIGTERM);
    int status = 0;
    waitpid(m_xvfb, &status, 0);
  }
  std::error_code ignored;
  if (!m_root.empty()) std::filesystem::remove_all(m_root, ignored);
}

bool WineSession::StartDisplay() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    if (pipeFds[1] != 3) {
      dup2(pipeFds[1], 3);
      close(pipeFds[1]);
    }
    const int log = open((m_root + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  m_xvfb = pid;
  std::string number;
  char c = 0;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  if (number.empty()) return false;
  m_display = ":" + number;
  return true;
}

bool WineSession::Boot() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/tavi-wine-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    m_failure = "no temporary folder";
    return false;
  }
  m_root = pattern;
  if (!StartDisplay()) {
    m_failure = "Xvfb did not start (see " + m_root + "/xvfb.log)";
    return false;
  }
  m_prefix = m_root + "/prefix";
  std::filesystem::create_directories(m_prefix);

  // Every wine command must see the same display, or windows get no driver.
  setenv("DISPLAY", m_display.c_str(), 1);
  setenv("WINEPREFIX", m_prefix.c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEARCH", "win64", 1);
  // No Mono or Gecko: their installers would ask for a download.
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("WAYLAND_DISPLAY");

  const std::string log = m_root + "/wine.log";
  Background server;
  if (!server.Start({"wineserver", "-p"}, "", log) || !server.WaitExit(kWineTimeoutMs)) {
    m_failure = "wineserver -p failed";
    return false;
  }
  Background boot;
  if (!boot.Start({"wine", "wineboot", "-i"}, "", log) || !boot.WaitExit(kBootTimeoutMs)) {
    m_failure = "wineboot -i failed (see " + log + ")";
    return false;
  }
  // Wine's own Marlett (fonts-wine) where Windows keeps its fonts, for the caption buttons'
  // glyphs in screenshots: Wine's first boot does not put it there.
  std::error_code copyError;
  std::filesystem::copy_file("/usr/share/wine/fonts/marlett.ttf",
                             m_prefix + "/drive_c/windows/Fonts/marlett.ttf",
                             std::filesystem::copy_options::overwrite_existing, copyError);
  if (copyError) {
    m_failure = "cannot copy Wine's Marlett font into the prefix: " + copyError.message();
    return false;
  }
  const std::vector<std::vector<std::string>> settings = {
      // Without a window manager: windows close at once and Wine draws their captions.
      {"reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N", "/f"},
      // Chinese text needs a CJK font behind the dialog font's fallback.
      {"reg", "add", "HKCU\\Software\\Wine\\Fonts\\Replacements", "/v", "SimSun", "/d",
       "WenQuanYi Micro Hei", "/f"},
  };
  for (const auto& setting : settings) {
    const RunResult result = Wine(setting);
    if (result.exitCode != 0) {
      m_failure = "wine reg add failed: " + result.err;
      return false;
    }
  }
  return true;
}

std::string WineSession::NewFolder(const std::string& name) {
  const std::string path = m_root + "/" + std::to_string(++m_folders) + "-" + name;
  std::filesystem::create_directories(path);
  return path;
}

RunResult WineSession::Wine(const std::vector<std::string>& args, int timeoutMs,
                            const std::vector<std::string>& env) {
  std::vector<std::string> argv = {"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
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
  const RunResult result =
      Run({"import", "-display", m_display, "-window", "root", path}, kWineTimeoutMs);
  return result.exitCode == 0 ? path : std::string();
}

std::string WineSession::WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

bool Tool::Start(const std::string& cwd, const std::vector<std::string>& env) {
  WineSession& session = WineSession::Get();
  m_log = cwd + "/tool.log";
  if (!m_process.Start({"wine", X64Program("tavi_marlo.exe")}, cwd, m_log, env)) return false;
  // The dialog is there once the driver can read it. The first start in a new prefix builds the
  // font cache and takes a while; the driver gives up on each try after ten seconds.
  for (int tries = 0; tries < kDialogTries; ++tries) {
    if (session.Driver({"dump", kDialogCaption}, kDialogTimeoutMs).exitCode == 0) return true;
    if (m_process.WaitExit(0)) return false;  // the tool ended without a dialog
  }
  return false;
}

std::string DoubledBackslashes(const std::string& text) {
  std::string doubled;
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
      parsed.values[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return parsed;
}

}  // namespace harness
