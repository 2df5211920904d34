/*
 * Words a finished send for the terminal. Concluded rewrites a dry run's report before it is told,
 * and TellReport turns a report into stdout or stderr lines. The no-device and unheld helpers give
 * the lines and the report for when no printer can be sent to.
 */
#include "linux/terminal/report_wording.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "linux/language/language.h"
#include "linux/terminal/arguments.h"
#include "platform/linux/utf8.h"
#include "transfer/outcome.h"

namespace terminal {
namespace {

using language::Format;
using language::Tr;
using platform::linux_os::Utf8FromWide;

}  // namespace

Ending Concluded(const Arguments& arguments, const Printer* printer, runner::Report& report) {
  const Ending ending = EndingOf(report.outcome);
  if (!arguments.dryRun) return ending;
  // Sent is zeroed for every dry run, even one that ended early, so its result never counts bytes.
  // Only a dry run that would have sent gets the new message and kDryRun, with "-" as the printer
  // when none was chosen.
  report.sent = 0;
  if (ending != Ending::kSent) return ending;
  report.message = Format(Tr("试运行：会把 %s（%llu 字节）发送到 %s；什么也没有发送"),
                          arguments.file.c_str(), static_cast<unsigned long long>(report.total),
                          printer == nullptr ? "-" : Named(*printer).c_str());
  return Ending::kDryRun;
}

void TellReport(Console& console, const runner::Report& report, const std::string& prefix) {
  std::string message = report.message;
  std::replace(message.begin(), message.end(), '\n', ' ');  // one line
  // Only a sent outcome goes through Tell; every other outcome, a stop included, is an error line.
  if (report.outcome == transfer::Outcome::kSent) {
    console.Tell(prefix + message);
  } else {
    console.ErrLine(prefix + message);
  }
  if (report.openError != 0) {
    console.ErrLine(std::string(kProgram) + ": " + report.openedName + ": " +
                    std::strerror(report.openError));
    // An open of the printer refused for permission gets an extra line of advice with the package
    // name filled in. A permission error on the image file gets no advice, since its outcome is
    // not kDeviceNotOpened.
    if (report.outcome == transfer::Outcome::kDeviceNotOpened && report.openError == EACCES) {
      console.ErrLine(Format(Tr("没有写这台打印机的权限。坐在这台电脑前：装好 %s "
                                "软件包后把打印机拔下再插上；服务或远程登录：sudo usermod -aG lp "
                                "\"$USER\"，重新登录后再试。"),
                             TAVI_TERMINAL_PACKAGE));
    }
  }
  // A stopped send also says how far it came, for example 4096 of 10000 bytes. The prefix is added
  // so the lines of several printers stay apart.
  if (report.outcome == transfer::Outcome::kStopped) {
    console.ErrLine(std::string(kProgram) + ": " + prefix +
                    Format(Tr("已发送 %llu / %llu 字节"),
                           static_cast<unsigned long long>(report.sent),
                           static_cast<unsigned long long>(report.total)));
  }
}

std::string NoDeviceMessage() {
  return Tr(Utf8FromWide(transfer::MessageOf(transfer::Outcome::kNoDevice)).c_str());
}

runner::Report NoPrinterReport() {
  runner::Report report;
  report.outcome = transfer::Outcome::kNoDevice;
  report.message = NoDeviceMessage();
  return report;
}

void TellUnheld(Console& console, const std::vector<Printer>& printers) {
  for (const Printer& printer : printers) {
    if (!printer.unheld.name.empty()) TellUnheldPrinter(console, printer);
  }
}

void TellUnheldPrinter(Console& console, const Printer& printer) {
  console.ErrLine(std::string(kProgram) + ": " +
                  Format(Tr("%s 是本工具的打印机（%s:%s），但内核的 usblp 驱动没有接管它：%s"),
                         Named(printer).c_str(), Utf8FromWide(printer.vendor.c_str()).c_str(),
                         Utf8FromWide(printer.product.c_str()).c_str(),
                         UnheldReason(printer.unheld).c_str()));
}

}  // namespace terminal
