/*
 * Gives each listed printer a plug number kept by instance id. Listed reuses the number of an id
 * it still holds and counts up for any other. An id drops out of the held map after two listings
 * without it, or when Gone names its device path.
 */
#include "windows/plug_arrivals.h"

#include "discovery/instance_id.h"

namespace wincli {

std::vector<std::string> PlugArrivals::Listed(const std::vector<ListedInterface>& printers) {
  std::map<std::wstring, Present> present;
  std::vector<std::string> plugs;
  for (const ListedInterface& printer : printers) {
    const auto before = m_present.find(printer.instanceId);
    std::string plug =
        before != m_present.end() ? before->second.plug : std::to_string(++m_arrivals);
    present[printer.instanceId] = {printer.devicePath, plug};
    plugs.push_back(std::move(plug));
  }
  constexpr unsigned kMissedListingsOfAnUnplug = 2;
  for (auto& [instanceId, before] : m_present) {
    // An id missing once is kept with a count of 1. Missing again, it reaches 2 and is dropped, so
    // its return draws a new number.
    if (present.count(instanceId) == 0 && ++before.missedListings < kMissedListingsOfAnUnplug) {
      present.emplace(instanceId, std::move(before));
    }
  }
  m_present = std::move(present);
  return plugs;
}

void PlugArrivals::Gone(const std::wstring& devicePath) {
  for (auto entry = m_present.begin(); entry != m_present.end();) {
    if (discovery::EqualIgnoringCaseAZ(entry->second.devicePath.c_str(), devicePath.c_str())) {
      entry = m_present.erase(entry);
    } else {
      ++entry;
    }
  }
}

}  // namespace wincli
