/*
 * Builds fake printers and derives from their fields the names each test bed gives them. Ours and
 * Other only fill in the port number and identifiers, while Held, BusPathOf and InstanceIdOf only
 * read, and InstanceIdOf falls back on BusPathOf where the serial is empty.
 */
#include "tests/printers/fake_printer.h"

#include <cctype>
#include <cstdio>
#include <utility>

namespace fake {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

Printer Ours(unsigned number, std::string serial) {
  Printer printer;
  printer.number = number;
  printer.serial = std::move(serial);
  return printer;
}

Printer Other(std::string vendor, std::string product, unsigned number, std::string serial) {
  Printer printer = Ours(number, std::move(serial));
  printer.vendor = std::move(vendor);
  printer.product = std::move(product);
  return printer;
}

bool Held(const Printer& printer) { return printer.driver == kPrinterDriver; }

std::string BusPathOf(const Printer& printer) {
  // Number 0 gives 1-1, number 3 gives 1-4.
  return printer.busPath.empty() ? "1-" + std::to_string(printer.number + 1) : printer.busPath;
}

std::string InstanceIdOf(const Printer& printer) {
  std::string id =
      printer.enumerator + "\\VID_" + Upper(printer.vendor) + "&PID_" + Upper(printer.product);
  if (printer.interfaces > 1) {
    char number[8];
    std::snprintf(number, sizeof(number), "%02X", printer.interfaceNumber);
    id += "&MI_";
    id += number;
  }
  // With the defaults this gives USB\VID_0525&PID_A4A8\SIM0001, the serial keeping its own case.
  return id + "\\" + (printer.serial.empty() ? BusPathOf(printer) : printer.serial);
}

}  // namespace fake
