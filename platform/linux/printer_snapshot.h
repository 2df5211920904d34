// Where a platform object's device sets and interface keys find the printers: sysfs listed afresh
// for each, or, while a snapshot is held, one listing that all of them go over, so that one send
// reads the tree once and sees one state of it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/linux/sysfs_printers.h"

namespace platform::linux_os {

using PrinterListing = std::shared_ptr<const std::vector<SysfsPrinter>>;

class PrinterSource {
 public:
  explicit PrinterSource(const Roots& roots) : m_roots(roots) {}
  PrinterSource(const PrinterSource&) = delete;
  PrinterSource& operator=(const PrinterSource&) = delete;

  // The printers as the held snapshot saw them, or as sysfs lists them now.
  std::vector<SysfsPrinter> Printers();
  // How many times sysfs has been listed through this source, for tests.
  std::size_t Listings() const { return m_listings; }

 private:
  friend class PrinterSnapshot;

  std::vector<SysfsPrinter> ListNow();

  const Roots& m_roots;
  PrinterListing m_held;
  std::size_t m_listings = 0;
};

// Holds one listing on a source for its lifetime. Within a snapshot already held, a new one keeps
// the outer listing; given another snapshot, it holds that one's listing, which a platform object
// of another thread may share.
class PrinterSnapshot {
 public:
  explicit PrinterSnapshot(PrinterSource& source);
  PrinterSnapshot(PrinterSource& source, const PrinterSnapshot& shared);
  ~PrinterSnapshot() { m_source.m_held = m_previous; }
  PrinterSnapshot(const PrinterSnapshot&) = delete;
  PrinterSnapshot& operator=(const PrinterSnapshot&) = delete;

 private:
  PrinterSource& m_source;
  PrinterListing m_previous;
};

}  // namespace platform::linux_os
