/*
 * Each Tell rebuilds the seen map from this listing alone. Keys are the unheld name plus device
 * number. First-seen times carry over for devices still listed. A device is told once
 * kEnumerationTime has passed since it was first seen unheld.
 */
#include "linux/terminal/unheld_notice.h"

#include "linux/terminal/printer_wording.h"

namespace terminal {

void UnheldNotices::Tell(Console& console, const std::vector<Printer>& printers) {
  const auto now = std::chrono::steady_clock::now();
  std::map<std::string, Seen> listed;
  for (const Printer& printer : printers) {
    if (printer.unheld.name.empty()) continue;
    const std::string key = printer.unheld.name + "#" + std::to_string(printer.unheld.device);
    const auto known = m_seen.find(key);
    Seen seen = known != m_seen.end() ? known->second : Seen{now, false};
    if (!seen.told && now - seen.first >= kEnumerationTime) {
      TellUnheldPrinter(console, printer);
      seen.told = true;
    }
    listed.emplace(key, seen);
  }
  m_seen = std::move(listed);
}

}  // namespace terminal
