// Plugs of printers told apart. Windows gives a printer plugged in again the instance id it had,
// so a plug is its instance id and its arrival: a printer missing from a listing, or said gone by
// the system, is a new plug the next time it is listed.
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
  // The plug of each printer of a listing, in its order: the one it had in the listing before,
  // or a new one for an instance id that was not there or has been said gone since. Plugs are
  // never given twice in a run.
  std::vector<std::string> Listed(const std::vector<ListedInterface>& printers);
  // The system said the interface of `devicePath` (compared without regard to case) has gone.
  void Gone(const std::wstring& devicePath);

 private:
  struct Present {
    std::wstring devicePath;
    std::string plug;
  };
  std::map<std::wstring, Present> m_present;  // by instance id
  unsigned long long m_arrivals = 0;
};

}  // namespace wincli
