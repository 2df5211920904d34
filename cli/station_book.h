// The station's book of printers: which plug of a printer it has served, is serving, and may
// serve. A printer is served once per plug: again only once a listing came without it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace cli {

// A printer of this tool's identifiers that can be sent to, with the plug it is on: what the
// system knows of it, and what the book keeps.
template <typename Printer>
struct Sighting {
  std::string plug;
  Printer printer;
};

class StationBook {
 public:
  // All the printers that can be sent to now. Forgets the plugs not among them that are not
  // being served, and returns those it has not met before, now counted as being served, in the
  // order given (none once closed).
  template <typename Printer>
  std::vector<Sighting<Printer>> Listed(const std::vector<Sighting<Printer>>& present) {
    std::vector<std::string> plugs;
    for (const Sighting<Printer>& sighting : present) plugs.push_back(sighting.plug);
    std::vector<Sighting<Printer>> fresh;
    for (const std::size_t index : FreshAmong(plugs)) fresh.push_back(present[index]);
    return fresh;
  }
  // Whether `plug` is being served, or was and has stayed.
  bool Known(const std::string& plug) const { return m_plugs.count(plug) != 0; }
  // The send to `plug` has ended.
  void Ended(const std::string& plug);
  // Takes no printer from now on.
  void Close() { m_closed = true; }
  bool Closed() const { return m_closed; }
  std::size_t Serving() const;

 private:
  // Listed, over the plugs alone: the places in `present` of those not met before.
  std::vector<std::size_t> FreshAmong(const std::vector<std::string>& present);

  struct Entry {
    bool serving = false;
    // Being served and missing from the latest listing: forgotten once its send has ended.
    bool away = false;
  };
  std::map<std::string, Entry> m_plugs;
  bool m_closed = false;
};

// How the printers a station served fared.
struct StationTally {
  std::size_t served = 0;
  std::size_t sent = 0;  // sent the whole file
  std::size_t failed = 0;
};

// The station's last line: how many it served, and how they fared, in the language spoken.
std::string SummaryText(const StationTally& tally);

}  // namespace cli
