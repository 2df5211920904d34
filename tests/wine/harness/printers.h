// Simulated printers registered in the session's Wine prefix; unplugged again when the object
// goes, so that every test starts with none.
#pragma once

#include <string>
#include <vector>

#include "tests/printers/fake_printer.h"

namespace harness {

class Printers {
 public:
  Printers() = default;
  Printers(const Printers&) = delete;
  Printers& operator=(const Printers&) = delete;
  ~Printers();

  // Registers the printer as the printing-support driver would; what is written to it goes to
  // `sink` (a file of this system), or nowhere when that is "-".
  bool Attach(const fake::Printer& printer, const std::string& sink = "-");
  void DetachAll();

 private:
  std::vector<std::string> m_attached;
};

// The registry below the USB printer interface class, as text, for before/after comparisons;
// the values that Wine maintains itself are left out.
std::string ExportInterfaceClassKey();

}  // namespace harness
