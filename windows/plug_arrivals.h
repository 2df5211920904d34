// Plugs of printers told apart. Windows gives a printer plugged in again the instance id it had,
// so a plug is its instance id and its arrival: a printer missing from two listings in a row, or
// said gone by the system, is a new plug the next time it is listed. One listing alone is no
// proof: a device list made while another printer's keys are being removed can lack a printer
// that stays (measured under Wine), and that printer would be served a second time.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wincli {

struct ListedInterface {
  std::wstring instanceId;
  std::wstring devicePath;
};

class PlugArrivals {
 public:
  // The plug of each printer of a listing, in its order: the one it had before, or a new one for
  // an instance id never listed, missing from the two listings before, or said gone since. Plugs
  // are never given twice in a run.
  std::vector<std::string> Listed(const std::vector<ListedInterface>& printers);
  // The system said the interface of `devicePath` (compared without regard to case) has gone.
  void Gone(const std::wstring& devicePath);

 private:
  struct Present {
    std::wstring devicePath;
    std::string plug;
    unsigned missedListings = 0;
  };
  std::map<std::wstring, Present> m_present;  // by instance id
  unsigned long long m_arrivals = 0;
};

}  // namespace wincli
