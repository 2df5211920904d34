/*
 * Picks the printer for one send, either by the --port name or as the first of this tool's
 * printers that the driver holds. Both paths write their explanation to stderr before returning
 * null.
 */
#include "linux/terminal/printer_choice.h"

#include <string>

#include "facts/facts.h"
#include "linux/language/language.h"
#include "linux/terminal/printer_wording.h"
#include "platform/linux/utf8.h"
#include "linux/terminal/system_facts.h"

namespace terminal {
namespace {

using cli::Format;
using cli::Tr;
using platform::linux_os::Utf8FromWide;

const Printer* ByPort(Console& console, const cli::Arguments& arguments,
                      const std::vector<Printer>& printers) {
  // PrinterNamed matches only reachable printers, so an unreachable port name is reported as no
  // such printer.
  const Printer* chosen = PrinterNamed(printers, arguments.port);
  // A printer that is found but is not one of this tool's is refused.
  if (chosen != nullptr && chosen->ours) return chosen;
  console.ErrLine(NoDeviceMessage());
  // The message either says that no printer has that name, or gives the other printer's ids next
  // to this tool's ids.
  console.ErrLine(
      std::string(kProgram) + ": " +
      (chosen == nullptr
           ? Format(Tr("没有端口名或设备节点为 %s 的打印机（见 %s --list）"),
                    arguments.port.c_str(), kProgram)
           : Format(Tr("%s 是另一台打印机（%s:%s），不是本工具升级的 %s:%s"),
                    Named(*chosen).c_str(), Utf8FromWide(chosen->vendor.c_str()).c_str(),
                    Utf8FromWide(chosen->product.c_str()).c_str(), TAVI_VENDOR_ID,
                    TAVI_PRODUCT_ID)));
  return nullptr;
}

const Printer* FirstOfOurs(Console& console, const std::vector<Printer>& printers) {
  const Printer* first = FirstHeldOfOurs(printers);
  // The first held printer decides even when it is unreachable; a later reachable one is not taken
  // in its place.
  if (first == nullptr || !first->reachable) {
    console.ErrLine(NoDeviceMessage());
    TellUnheld(console, printers);
    return nullptr;
  }
  const std::vector<Printer> ours = OursReachable(printers);
  // Only reachable printers are counted, and first is among them because it passed the check
  // above.
  if (ours.size() > 1) {
    console.ErrLine(
        std::string(kProgram) + ": " +
        Format(Tr("连接着 %zu 台本工具的打印机，发送到第一台 %s；用 --port 选择另一台，或用 --all "
                  "发送到全部"),
               ours.size(), Named(*first).c_str()));
  }
  return first;
}

}  // namespace

const Printer* FirstHeldOfOurs(const std::vector<Printer>& printers) {
  for (const Printer& printer : printers) {
    // Held means having an instance id, and the unheld entries that FindPrinters adds have none.
    if (printer.ours && !printer.instanceId.empty()) return &printer;
  }
  return nullptr;
}

const Printer* ChoosePrinter(Console& console, const cli::Arguments& arguments,
                             const std::vector<Printer>& printers) {
  return arguments.portGiven ? ByPort(console, arguments, printers)
                             : FirstOfOurs(console, printers);
}

}  // namespace terminal
