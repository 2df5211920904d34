/*
 * Keeps one entry per plug, flagged serving and away, to decide which sightings start a send:
 * Listed refreshes presence, and returns present plugs not yet known unless the book is closed;
 * Ended clears serving, or drops the entry of a plug that has left meanwhile.
 */
#include "linux/terminal/station_book.h"

#include <algorithm>
#include <set>

namespace terminal {

std::vector<Sighting> StationBook::Listed(const std::vector<Sighting>& present) {
  std::set<std::string> listed;
  for (const Sighting& sighting : present) listed.insert(sighting.plug);
  for (auto entry = m_plugs.begin(); entry != m_plugs.end();) {
    if (listed.count(entry->first) != 0) {
      entry->second.away = false;
      ++entry;
    } else if (entry->second.serving) {
      entry->second.away = true;
      ++entry;
    } else {
      // Neither present nor serving: forgotten, so this plug's next appearance starts a new send.
      entry = m_plugs.erase(entry);
    }
  }
  std::vector<Sighting> fresh;
  if (m_closed) return fresh;
  for (const Sighting& sighting : present) {
    if (!m_plugs.emplace(sighting.plug, Entry{true, false}).second) continue;
    fresh.push_back(sighting);
  }
  return fresh;
}

void StationBook::Ended(const std::string& plug) {
  const auto entry = m_plugs.find(plug);
  if (entry == m_plugs.end()) return;
  if (entry->second.away) {
    m_plugs.erase(entry);
  } else {
    entry->second.serving = false;
  }
}

std::size_t StationBook::Serving() const {
  return static_cast<std::size_t>(std::count_if(
      m_plugs.begin(), m_plugs.end(), [](const auto& entry) { return entry.second.serving; }));
}

}  // namespace terminal
