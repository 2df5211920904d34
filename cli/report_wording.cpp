/*
 * Turns a send's Report into what the user reads. Concluded settles the ending, rewriting a dry
 * run's report. TellReport writes its lines to Output, and AllSentText gives --all's final count.
 */
#include "cli/report_wording.h"

#include <algorithm>

#include "cli/text.h"
#include "transfer/outcome.h"

namespace cli {

Ending Concluded(const Arguments& arguments, const std::string& printer, Report& report) {
  const Ending ending = EndingOf(report.outcome);
  if (!arguments.dryRun) return ending;
  // A dry run sent nothing, so the count is zeroed for every ending.
  report.sent = 0;
  // Only a dry run that would have sent gets the would-send message and kDryRun. Other endings
  // keep their message.
  if (ending != Ending::kSent) return ending;
  report.message = Format(Tr("试运行：会把 %s（%llu 字节）发送到 %s；什么也没有发送"),
                          arguments.file.c_str(), static_cast<unsigned long long>(report.total),
                          printer.empty() ? "-" : printer.c_str());
  return Ending::kDryRun;
}

void TellReport(const System& system, Output& output, const Report& report,
                const std::string& prefix) {
  std::string message = report.message;
  // Newlines become spaces so the message stays one line.
  std::replace(message.begin(), message.end(), '\n', ' ');  // one line
  // Only a complete send goes through Tell, which moves to standard error under --json. Every
  // other outcome goes to standard error.
  if (report.outcome == transfer::Outcome::kSent) {
    output.Tell(prefix + message);
  } else {
    output.ErrLine(prefix + message);
  }
  if (report.openError != 0) {
    output.ErrLine(std::string(system.program) + ": " + report.openedName + ": " +
                   system.errorText(report.openError));
  }
  const std::string advice = system.advice(report);
  if (!advice.empty()) output.ErrLine(advice);
  if (report.outcome == transfer::Outcome::kStopped) {
    output.ErrLine(std::string(system.program) + ": " + prefix +
                   Format(Tr("已发送 %llu / %llu 字节"),
                          static_cast<unsigned long long>(report.sent),
                          static_cast<unsigned long long>(report.total)));
  }
}

std::string AllSentText(bool dryRun, std::size_t printers, std::size_t sent) {
  return dryRun ? Format(Tr("试运行：%zu 台打印机中有 %zu 台会收到固件文件"), printers, sent)
                : Format(Tr("已发送到 %zu 台打印机中的 %zu 台"), printers, sent);
}

}  // namespace cli
