#include "linux/terminal/desktop_handover.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "linux/language/language.h"
#include "cli/options.h"
#include "cli/exit_status.h"
#include "linux/terminal/system_facts.h"

namespace terminal {
namespace {

// The dialog program beside this one: both are installed into one folder, and a build tree
// keeps them together too. A program found elsewhere might not be ours.
std::string DialogProgram() {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", &self[0], self.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) return "";
  self.resize(static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + TAVI_DIALOG_PROGRAM;
}

}  // namespace

bool OnDesktop() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

int OpenDialog(Console& console, bool verbose) {
  const std::string dialog = DialogProgram();
  if (!dialog.empty() && access(dialog.c_str(), X_OK) == 0) {
    std::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored across exec
    const char* argv[] = {dialog.c_str(), verbose ? "--verbose" : nullptr, nullptr};
    execv(dialog.c_str(), const_cast<char* const*>(argv));
    console.ErrLine(std::string(kProgram) + ": " + dialog + ": " + std::strerror(errno));
    return cli::kInternalError;
  }
  console.ErrLine(std::string(kProgram) + ": " +
                  cli::Format(cli::Tr("没有给出固件文件；桌面上的升级对话框由软件包 %s "
                                      "提供（sudo apt install %s）"),
                              TAVI_DIALOG_PACKAGE, TAVI_DIALOG_PACKAGE));
  return cli::kUsage;
}

}  // namespace terminal
