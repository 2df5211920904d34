#include "linux/terminal/printer_choice.h"

#include "facts/facts.h"
#include "linux/terminal/report_wording.h"
#include "platform/linux/utf8.h"

namespace terminal {

using platform::linux_os::Utf8FromWide;

Choice ChoosePrinter(Console& console, const Arguments& arguments,
                     const std::vector<Printer>& printers) {
  if (arguments.portGiven) {
    const Printer* chosen = PrinterNamed(printers, arguments.port);
    if (chosen == nullptr || !chosen->ours) {
      console.ErrLine(NoDeviceMessage());
      console.ErrLine(std::string(kProgram) + ": " +
                      (chosen == nullptr
                           ? "没有端口名或设备节点为 " + arguments.port + " 的打印机（见 " +
                                 kProgram + " --list）"
                           : Named(*chosen) + " 是另一台打印机（" +
                                 Utf8FromWide(chosen->vendor.c_str()) + ":" +
                                 Utf8FromWide(chosen->product.c_str()) + "），不是本工具升级的 " +
                                 TAVI_VENDOR_ID ":" TAVI_PRODUCT_ID));
      return {};
    }
    return {true, chosen->port};
  }
  const std::vector<Printer> ours = OursReachable(printers);
  if (ours.size() > 1) {
    console.ErrLine(std::string(kProgram) + ": 连接着 " + std::to_string(ours.size()) +
                    " 台本工具的打印机，发送到第一台 " + Named(ours.front()) +
                    "；用 --port 选择另一台，或用 --all 发送到全部");
  }
  return {true, L""};
}

}  // namespace terminal
