/*
 * Keeps the station's plugs in a map keyed by plug name, with flags for serving and away.
 * FreshAmong checks a listing against the map and returns the places of new plugs. Ended records
 * that a plug's send is over, and Serving counts the plugs still being served.
 */
#include "cli/station_book.h"

#include <algorithm>
#include <set>

#include "cli/text.h"

namespace cli {

std::vector<std::size_t> StationBook::FreshAmong(const std::vector<std::string>& present) {
  const std::set<std::string> listed(present.begin(), present.end());
  // A plug in the listing is no longer away. A missing plug still being served is marked away. A
  // missing plug that is not being served is forgotten, so it is served again when it returns.
  for (auto entry = m_plugs.begin(); entry != m_plugs.end();) {
    if (listed.count(entry->first) != 0) {
      entry->second.away = false;
      ++entry;
    } else if (entry->second.serving) {
      entry->second.away = true;
      ++entry;
    } else {
      entry = m_plugs.erase(entry);
    }
  }
  std::vector<std::size_t> fresh;
  // A closed book still updates known plugs but takes no new one.
  if (m_closed) return fresh;
  for (std::size_t index = 0; index < present.size(); ++index) {
    // emplace fails for a plug already known, so a plug listed twice is returned once, at its
    // first place.
    if (m_plugs.emplace(present[index], Entry{true, false}).second) fresh.push_back(index);
  }
  return fresh;
}

void StationBook::Ended(const std::string& plug) {
  const auto entry = m_plugs.find(plug);
  if (entry == m_plugs.end()) return;
  // An away plug was unplugged during its send and is forgotten. Any other plug stays known and is
  // not served again until a listing lacks it.
  if (entry->second.away) {
    m_plugs.erase(entry);
  } else {
    entry->second.serving = false;
  }
}

std::string SummaryText(const StationTally& tally) {
  return Format(Tr("服务了 %zu 台打印机：%zu 台发送完整，%zu 台失败"), tally.served, tally.sent,
                tally.failed);
}

std::size_t StationBook::Serving() const {
  return static_cast<std::size_t>(std::count_if(
      m_plugs.begin(), m_plugs.end(), [](const auto& entry) { return entry.second.serving; }));
}

}  // namespace cli
