/*
 * Adapts the shared cli wording and result writing to this system's printers. Each function turns
 * a Printer, or its absence, into the name or fields the cli layer takes, and passes kSystem
 * along. The unheld notices write one stderr line for each device the driver does not hold.
 */
#include "linux/terminal/printer_wording.h"

#include "cli/report_wording.h"
#include "cli/result_json.h"
#include "cli/text.h"
#include "linux/terminal/system_facts.h"
#include "platform/linux/utf8.h"
#include "transfer/outcome.h"

namespace terminal {
namespace {

using cli::Format;
using cli::Tr;
using platform::linux_os::Utf8FromWide;

}  // namespace

cli::Ending Concluded(const cli::Arguments& arguments, const Printer* printer,
                      cli::Report& report) {
  // A null printer is named by an empty string, so cli::Concluded gets no printer name.
  return cli::Concluded(arguments, printer == nullptr ? "" : Named(*printer), report);
}

void TellReport(Console& console, const cli::Report& report, const std::string& prefix) {
  cli::TellReport(kSystem, console, report, prefix);
}

void WriteResult(Console& console, const Printer* printer, cli::Ending ending,
                 const cli::Report& report) {
  // The fields are kept in a local so that a pointer to them can be passed. With no printer, null
  // is passed instead.
  const cli::PrinterFields fields = printer == nullptr ? cli::PrinterFields() : FieldsOf(*printer);
  cli::WriteResult(kSystem, console, printer == nullptr ? nullptr : &fields, ending, report);
}

std::string NoDeviceMessage() {
  return Tr(Utf8FromWide(transfer::MessageOf(transfer::Outcome::kNoDevice)).c_str());
}

cli::Report NoPrinterReport() {
  cli::Report report;
  report.outcome = transfer::Outcome::kNoDevice;
  report.message = NoDeviceMessage();
  return report;
}

void TellUnheld(Console& console, const std::vector<Printer>& printers) {
  for (const Printer& printer : printers) {
    // Only a device the driver does not hold has an unheld name, so held printers are skipped.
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
