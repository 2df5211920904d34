/*
 * Fills the cli::System table with this program's name, the texts it lends the shared interface
 * (marked for translation with N_ and looked up later), and three hooks: errno's symbolic name,
 * its description, and advice given only when a printer node could not be opened for lack of
 * permission (EACCES).
 */
#include "linux/terminal/system_facts.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/text.h"
#include "transfer/outcome.h"

namespace terminal {
namespace {

using cli::N_;

std::string ErrorName(int error) {
  // strerrorname_np is a glibc function returning null for a number it does not know, which
  // becomes an empty name here.
  const char* name = strerrorname_np(error);
  return name == nullptr ? "" : name;
}

std::string ErrorText(int error) { return std::strerror(error); }

std::string Advice(const cli::Report& report) {
  // Any other outcome, or an open refused for another reason, gets no advice at all.
  if (report.outcome != transfer::Outcome::kDeviceNotOpened || report.openError != EACCES) {
    return "";
  }
  // The package name is formatted into the translated text at run time, so the text looked up
  // keeps its %s.
  return cli::Format(cli::Tr("没有写这台打印机的权限。坐在这台电脑前：装好 %s "
                             "软件包后把打印机拔下再插上；服务或远程登录：sudo usermod -aG lp "
                             "\"$USER\"，重新登录后再试。"),
                     TAVI_TERMINAL_PACKAGE);
}

}  // namespace

const cli::System kSystem = {
    kProgram,
    N_("发送到端口名（如 USB001，不分大小写）或设备节点（如 /dev/usb/lp1）为所给名字的打印机"),
    N_("%s 后面要跟端口名或设备节点"),
    N_("没有可发送的打印机时等它接上并由 usblp 驱动接管，而不是退出；秒数（--wait=30 或 "
       "-w30）限定最长的等待"),
    N_("试运行：像发送一样选定打印机，打开、锁定再释放它的节点，打开并读完固件文件，"
       "说明会把什么发送到哪里，但什么也不写入；退出状态与发送到第一次写入为止的相同"),
    N_("用法错误（未知选项、多个文件，或没有文件也没有桌面）"),
    N_("把固件文件原样写入 USB 打印机（VID %s，PID %s），由内核的 usblp 驱动提供。"),
    N_("[-v]            （在桌面上打开升级对话框）"),
    N_("收到 Ctrl-C 或 SIGTERM，发完当前的一块后停止"),
    N_("带 --station "
       "时，程序一直运行：每台接上的本工具的打印机（驱动接管它、节点可以打开）发送一次，"
       "可同时几台；同一台拔下再接上（或升级后自动关机再开机）后再发送一次。新的打印机由内核的设备"
       "事件发现，另外每 2 秒重新列出一次。固件文件在开始时打开并读完一次，每台打印机再读一次。"
       "带 --json 时，标准输出上除了每台打印机的 result 对象，还有 waiting "
       "对象（开始等待时，以及每次"
       "又没有正在发送的打印机时）和结束时的一个 summary 对象。"),
    N_("收到 Ctrl-C 或 SIGTERM：不再接受新的打印机，正在发送的发完当前的一块"),
    ErrorName,
    ErrorText,
    Advice,
};

}  // namespace terminal
