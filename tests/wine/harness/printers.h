// Simulated printers registered in the session's Wine prefix; unplugged again when the object
// goes, so that every test starts with none.
#pragma once

#include <string>
#include <vector>

namespace harness {

struct FakePrinter {
  std::string instanceId;  // e.g. USB\VID_0525&PID_A4A8\P1 (upper case, as Wine reads it)
  std::string portNumber;  // decimal; "-" for no value, "nokey" for no "Device Parameters" key
  std::string sink = "-";  // the file that receives what is written to it; "-" for none
  bool linked = true;      // false: the device is present, its interface is not
};

class Printers {
 public:
  Printers() = default;
  Printers(const Printers&) = delete;
  Printers& operator=(const Printers&) = delete;
  ~Printers();

  bool Attach(const FakePrinter& printer);
  void DetachAll();

 private:
  std::vector<std::string> m_attached;
};

// The registry below the USB printer interface class, as text, for before/after comparisons;
// the values that Wine maintains itself are left out.
std::string ExportInterfaceClassKey();

}  // namespace harness
