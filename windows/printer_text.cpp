/*
 * Renders Printer records for the user. ListText gives one line per printer, with indented lines
 * for a device id and for a held printer's advice. ListJson gives cli::ListJson entries with the
 * Windows-only fields added, and TellHeld gives error lines for held printers of ours. HeldLine
 * gives the list and TellHeld the same wording of an open error.
 */
#include "windows/printer_text.h"

#include <utility>

#include "cli/json_text.h"
#include "cli/text.h"
#include "windows/system_words.h"
#include "windows/wide_text.h"

namespace wincli {
namespace {

using cli::Format;
using cli::JsonText;
using cli::JsonTextOrNull;
using cli::Tr;

constexpr char kNoField[] = "-";

// Absent fields print as a placeholder: '-' for port, instance id and serial number, '?' for
// vendor and product.
std::string Or(const std::wstring& text, const char* absent) {
  return text.empty() ? absent : Utf8Of(text);
}

// What another program's hold on a printer means, and what to do.
std::string HeldLine(const Printer& printer) {
  // Joins the port name, the system's text for openError and the advice that HeldAdvice gives for
  // that error.
  return Format(Tr("%s：无法打开（%s）。%s"), Named(printer).c_str(),
                kSystem.errorText(static_cast<int>(printer.openError)).c_str(),
                HeldAdvice(printer.openError).c_str());
}

}  // namespace

std::string Named(const Printer& printer) { return Or(printer.port, kNoField); }

cli::PrinterFields FieldsOf(const Printer& printer) {
  cli::PrinterFields fields;
  fields.port = Utf8Of(printer.port);
  fields.node = Utf8Of(printer.node);
  fields.instanceId = Utf8Of(printer.instanceId);
  fields.serial = printer.serial;
  fields.vendor = Utf8Of(printer.vendor);
  fields.product = Utf8Of(printer.product);
  fields.ours = printer.ours;
  fields.reachable = printer.reachable;
  return fields;
}

std::string ListText(const std::vector<Printer>& printers) {
  if (printers.empty()) {
    return std::string(Tr("未找到 USB 打印机（USB 打印支持驱动没有打印机）")) + "\n";
  }
  std::string lines;
  for (const Printer& printer : printers) {
    lines += Or(printer.port, kNoField) + "  " + Or(printer.vendor, "?") + ":" +
             Or(printer.product, "?") + "  " + Or(printer.instanceId, kNoField) + "  " +
             Format(Tr("序列号 %s"), printer.serial.empty() ? kNoField : printer.serial.c_str()) +
             "  " +
             (printer.ours && printer.reachable ? Tr("本工具升级的打印机")
              : printer.ours                    ? Tr("本工具的打印机，但没有端口名")
                                                : Tr("其他打印机")) +
             "\n";
    if (!printer.ieee1284Id.empty()) {
      lines += "    IEEE 1284: " + printer.ieee1284Id + "\n";
    }
    // Only open errors for which HeldAdvice has words get this line.
    if (!HeldAdvice(printer.openError).empty()) lines += "    " + HeldLine(printer) + "\n";
  }
  return lines;
}

std::string ListJson(const std::vector<Printer>& printers) {
  std::vector<cli::ListedPrinter> listed;
  for (const Printer& printer : printers) {
    cli::ListedPrinter entry;
    entry.fields = FieldsOf(printer);
    entry.more.emplace_back("ieee1284_id", JsonTextOrNull(printer.ieee1284Id));
    // Unlike the text, the error object is written for any open error, not only those HeldAdvice
    // speaks of; it is built as JSON text and put into the entry as it is.
    std::string error = "null";
    if (printer.openError != ERROR_SUCCESS) {
      const int code = static_cast<int>(printer.openError);
      error = "{\"name\": " + JsonTextOrNull(kSystem.errorName(code)) +
              ", \"text\": " + JsonText(kSystem.errorText(code)) +
              ", \"path\": " + JsonText(Utf8Of(printer.node)) + "}";
    }
    entry.more.emplace_back("error", error);
    listed.push_back(std::move(entry));
  }
  return cli::ListJson(listed);
}

void TellHeld(cli::Output& output, const std::vector<Printer>& printers) {
  for (const Printer& printer : printers) {
    // Only printers of ours are told, each on the error stream and prefixed with the program's
    // name.
    if (printer.ours && !HeldAdvice(printer.openError).empty()) {
      output.ErrLine(std::string(kSystem.program) + ": " + HeldLine(printer));
    }
  }
}

}  // namespace wincli
