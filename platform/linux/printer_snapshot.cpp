/*
 * Lists the printers through a source that counts each sysfs listing, and lets a snapshot hold one
 * listing on that source for its lifetime, restoring whatever was held before it.
 */
#include "platform/linux/printer_snapshot.h"

namespace platform::linux_os {

std::vector<SysfsPrinter> PrinterSource::ListNow() {
  ++m_listings;
  return ListPrinters(m_roots);
}

std::vector<SysfsPrinter> PrinterSource::Printers() { return m_held ? *m_held : ListNow(); }

PrinterSnapshot::PrinterSnapshot(PrinterSource& source)
    : m_source(source), m_previous(source.m_held) {
  // Within an outer snapshot its listing stays held; only an unheld source is listed here.
  if (!m_source.m_held) {
    m_source.m_held = std::make_shared<const std::vector<SysfsPrinter>>(m_source.ListNow());
  }
}

PrinterSnapshot::PrinterSnapshot(PrinterSource& source, const PrinterSnapshot& shared)
    : m_source(source), m_previous(source.m_held) {
  m_source.m_held = shared.m_source.m_held;
}

}  // namespace platform::linux_os
