// A fake printer, described once for every test bed that plays one. The in-memory world and the
// Wine prefix take its Windows face (its instance identifier, its port number, whether its
// interface is linked), the sysfs fixture trees and umockdev its Linux face (the USB device and
// interface, the usblp node, what holds the interface); umockdev also plays how it takes writes.
// The VM's printers are real gadgets and describe themselves (tests/vm/cases/gadgets.sh).
#pragma once

#include <string>

namespace fake {

// The kernel's printer driver. A printer it holds has its node lpN; on Windows the
// printing-support driver's interface of it is then linked.
inline constexpr char kPrinterDriver[] = "usblp";

// What the registry holds of the port below the interface's parameters key.
enum class PortRecord {
  kNumber,   // the port number value: this printer's number
  kNoValue,  // the parameters key, without the value
  kNoKey,    // no parameters key
};

struct Printer {
  // ---- Identifiers. ----
  // The bus that Windows lists it on: USB, or another such as DOT4 (the Windows beds only).
  std::string enumerator = "USB";
  // As sysfs spells them: four hexadecimal digits, lower case.
  std::string vendor = "0525";
  std::string product = "a4a8";
  std::string serial = "SIM0001";  // empty: the device has no serial
  // The IEEE 1284 device id that usblp reads from the printer and shows on its interface, as
  // "KEY:value;" pairs; empty: usblp shows none (nor does any other driver).
  std::string ieee1284Id;
  // Its number on the bus, which the kernel gives anew at each plug; 0: number + 2.
  unsigned deviceNumber = 0;

  // ---- Port and node: port USBnnn of this number, node /dev/usb/lpN. ----
  unsigned number = 0;
  PortRecord portRecord = PortRecord::kNumber;

  // ---- Interfaces. ----
  std::string busPath;      // the USB device's name in sysfs; empty: 1-(number + 1)
  unsigned interfaces = 1;  // bNumInterfaces; above 1 a composite device
  unsigned interfaceNumber = 0;

  // ---- What holds its printer interface: the printer driver, another, or nothing (""). ----
  std::string driver = kPrinterDriver;

  // ---- Behaviour, as umockdev plays it. ----
  // By 0-based write number: that write takes only shortTakes bytes; from failFrom on every write
  // fails with failErrno, as an unplugged printer's do.
  int shortWriteAt = -1;
  int shortTakes = 0;
  int failFrom = -1;
  int failErrno = 0;
  // A slower printer: each write takes this long to be taken.
  unsigned writeMilliseconds = 0;
  // The node is a link to /dev/null instead: writes cost next to nothing and are not seen.
  bool nullSink = false;
  // The node is a raw pseudo-terminal that the bed reads instead: writes wait in the kernel, where
  // a signal interrupts them as at the real driver (umockdev's emulated writes hold every signal
  // back until they are answered). It takes a chunk's worth every writeMilliseconds (0: all that
  // comes); the write lengths, the opens and the injections are not seen.
  bool kernelNode = false;
  // For a kernel node, and changed while the program runs: the printer stops taking, so that the
  // program's write waits.
  bool takesNothing = false;
};

// A printer of this tool's identifiers, and one of others', at port and node `number`.
Printer Ours(unsigned number, std::string serial = "SIM0001");
Printer Other(std::string vendor, std::string product, unsigned number, std::string serial);

// The printer driver holds it: it has its node, its interface is linked.
bool Held(const Printer& printer);
// The USB device's name in sysfs.
std::string BusPathOf(const Printer& printer);
// The instance identifier its interface has on Windows, upper case as Wine reads it:
// ENUMERATOR\VID_vvvv&PID_pppp[&MI_nn]\SERIAL (the bus path where it has no serial).
std::string InstanceIdOf(const Printer& printer);

}  // namespace fake
