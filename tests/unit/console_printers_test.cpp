// The console program's printer list over the in-memory platform: what each printer says of
// itself, the one first-match rule it shares with the Upgrade command, and the long form of paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/port_lookup.h"
#include "platform/memory/memory_platform.h"
#include "tests/printers/fake_printer.h"
#include "tests/printers/memory_world.h"
#include "transfer/printer_ids.h"
#include "windows/long_paths.h"
#include "windows/printer_list.h"

namespace {

using platform::memory::MemoryPlatform;

// A printer of the description in the world, its device answering as the description says.
platform::memory::MemoryDevice& Plug(MemoryPlatform& os, const fake::Printer& printer) {
  // Adds the printer's setup records, then a device at the returned path that answers with the
  // printer's IEEE 1284 id. The device is returned so a test can make it fail, for example on
  // open.
  const std::wstring path = fake::AddTo(os.setup, printer);
  platform::memory::MemoryDevice& device = os.files.AddDevice(path);
  device.ieee1284Id = printer.ieee1284Id;
  return device;
}

TEST(ConsolePrinters, SayWhatEachTellsOfItself) {
  MemoryPlatform os;
  // The first printer's id carries a padded serial. The expectation shows that the trimmed serial
  // from the id is reported instead of "USBSERIAL".
  fake::Printer withId = fake::Ours(1, "USBSERIAL");
  withId.ieee1284Id = "MFG:Maker;CMD:ESC;SN: FROMID ;";
  Plug(os, withId);
  Plug(os, fake::Other("04b8", "0202", 2, "OTHER1"));
  fake::Printer noPort = fake::Ours(3, "NOPORT");
  noPort.portRecord = fake::PortRecord::kNoValue;
  Plug(os, noPort);
  // The open fails with a sharing violation, but the printer is still listed with its port and
  // counts as reachable; only openError records the failure.
  Plug(os, fake::Ours(4, "HELD")).openError = ERROR_SHARING_VIOLATION;

  const std::vector<wincli::Printer> printers = wincli::FindPrinters(os);
  ASSERT_EQ(printers.size(), 4U);
  const struct {
    const wchar_t* port;
    const char* serial;
    const char* ieee1284Id;
    bool ours;
    bool reachable;
    DWORD openError;
  } expected[] = {
      {L"USB001", "FROMID", "MFG:Maker;CMD:ESC;SN: FROMID ;", true, true, ERROR_SUCCESS},
      {L"USB002", "OTHER1", "", false, true, ERROR_SUCCESS},
      {L"", "NOPORT", "", true, false, ERROR_SUCCESS},
      {L"USB004", "HELD", "", true, true, ERROR_SHARING_VIOLATION},
  };
  for (std::size_t i = 0; i < printers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(printers[i].port, expected[i].port);
    EXPECT_EQ(printers[i].serial, expected[i].serial);
    EXPECT_EQ(printers[i].ieee1284Id, expected[i].ieee1284Id);
    EXPECT_EQ(printers[i].ours, expected[i].ours);
    EXPECT_EQ(printers[i].reachable, expected[i].reachable);
    EXPECT_EQ(printers[i].openError, expected[i].openError);
    EXPECT_FALSE(printers[i].node.empty());
  }
  // The vendor and product are reported in upper case, even though the printer was described with
  // lower-case hex.
  EXPECT_EQ(printers[1].vendor, L"04B8");
  EXPECT_EQ(printers[1].product, L"0202");
  // Each device opened for its id was closed again, and nothing was written to any.
  EXPECT_TRUE(os.AllReleased());
  // Each device opened to read its id was closed again, and nothing was written to any.
  for (const auto& [path, device] : os.files.devices) EXPECT_EQ(device.receivedCount, 0U) << path;
}

// The printer the console program sends to without --port is the one the dialog's port lookup
// finds: the first of this tool's identifiers, even where it has no port to send to.
TEST(ConsolePrinters, FirstOfOursIsThePortLookupsFind) {
  // FirstOfOurs does not skip an unreachable printer. When the first of ours has no port, both
  // sides must report an empty port instead of falling through to the next printer.
  const struct {
    const char* name;
    std::vector<fake::Printer> printers;
  } cases[] = {
      {"ours after another's", {fake::Other("04b8", "0202", 1, "A"), fake::Ours(2, "B")}},
      {"two of ours", {fake::Ours(7, "C"), fake::Ours(3, "D")}},
      {"the first without a port",
       {[] {
          fake::Printer printer = fake::Ours(1, "E");
          printer.portRecord = fake::PortRecord::kNoKey;
          return printer;
        }(),
        fake::Ours(2, "F")}},
      {"none of ours", {fake::Other("04b8", "0202", 1, "G")}},
  };
  // Each case runs against a fresh platform.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform os;
    for (const fake::Printer& printer : c.printers) Plug(os, printer);
    const std::wstring found =
        discovery::FindPortName(os, transfer::kProductId, transfer::kVendorId);
    const std::vector<wincli::Printer> printers = wincli::FindPrinters(os);
    const wincli::Printer* first = wincli::FirstOfOurs(printers);
    EXPECT_EQ(first != nullptr && first->reachable ? first->port : L"", found);
  }
}

TEST(ConsolePrinters, ANameIsAPortOrADevicePath) {
  MemoryPlatform os;
  Plug(os, fake::Ours(1, "A"));
  Plug(os, fake::Ours(12, "B"));
  const std::vector<wincli::Printer> printers = wincli::FindPrinters(os);
  ASSERT_EQ(printers.size(), 2U);
  // Ports match regardless of case. "USB1" does not match "USB001", so numbers are not normalized.
  // An empty name matches no printer.
  EXPECT_EQ(wincli::PrinterNamed(printers, "usb012"), &printers[1]);
  EXPECT_EQ(wincli::PrinterNamed(printers, "USB001"), &printers[0]);
  // The device path is upper-cased before the lookup, to show that path names also match
  // regardless of case.
  std::string node(printers[1].node.begin(), printers[1].node.end());
  for (char& c : node) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(wincli::PrinterNamed(printers, node), &printers[1]);
  EXPECT_EQ(wincli::PrinterNamed(printers, "USB1"), nullptr);
  EXPECT_EQ(wincli::PrinterNamed(printers, ""), nullptr);
}

// The list and --all go by port number, whatever order the device-setup service gives.
TEST(ConsolePrinters, AreShownInPortOrder) {
  MemoryPlatform os;
  fake::Printer noPort = fake::Ours(5, "N");
  noPort.portRecord = fake::PortRecord::kNoKey;
  // Printers are added out of port order, with the portless one second.
  for (const fake::Printer& printer : {fake::Ours(12, "A"), noPort, fake::Ours(3, "B"),
                                       fake::Ours(1000, "C"), fake::Ours(7, "D")}) {
    Plug(os, printer);
  }
  std::vector<std::wstring> ports;
  for (const wincli::Printer& printer : wincli::InPortOrder(wincli::FindPrinters(os))) {
    ports.push_back(printer.port);
  }
  // The portless printer comes last.
  EXPECT_EQ(ports, (std::vector<std::wstring>{L"USB003", L"USB007", L"USB012", L"USB1000", L""}));
}

TEST(ConsolePrinters, TheInstanceIdsLastPartIsASerialUnlessTheSystemMadeItUp) {
  const struct {
    const wchar_t* instanceId;
    const wchar_t* serial;
  } cases[] = {
      {L"USB\\VID_0525&PID_A4A8\\SIM0001", L"SIM0001"},
      {L"USB\\VID_0525&PID_A4A8&MI_00\\7&2A1B3C&0&0000", L""},
      {L"USB\\VID_0525&PID_A4A8\\", L""},
      {L"no separator", L""},
  };
  // The text after the final backslash is the serial. It is empty for an id the system made up,
  // such as the one full of '&' parts, for a trailing backslash, and when there is no backslash at
  // all.
  for (const auto& c : cases) EXPECT_EQ(wincli::InstanceSerial(c.instanceId), c.serial);
}

TEST(ConsoleLongPaths, TheLongFormOfEachKindOfPath) {
  const struct {
    const wchar_t* full;
    const wchar_t* longForm;
  } cases[] = {
      {L"C:\\fw\\image.acl", L"\\\\?\\C:\\fw\\image.acl"},
      {L"\\\\server\\share\\image.acl", L"\\\\?\\UNC\\server\\share\\image.acl"},
      {L"\\\\?\\C:\\fw\\image.acl", L"\\\\?\\C:\\fw\\image.acl"},
      {L"\\\\.\\COM1", L"\\\\.\\COM1"},
      {L"relative", L"relative"},
  };
  // A drive path gets the "\\?\" prefix. A UNC path loses its leading pair of backslashes and gets
  // "\\?\UNC\". Paths already in "\\?\" or "\\.\" form, and relative names, are returned
  // unchanged.
  for (const auto& c : cases) EXPECT_EQ(wincli::LongForm(c.full), c.longForm);
}

// A name whose full form is MAX_PATH long or more opens in its long form; a short one as given.
TEST(ConsoleLongPaths, OnlyALongFullFormIsOpenedInTheLongForm) {
  MemoryPlatform os;
  // The current directory is "C:\" plus 200 characters, 203 in all. The long name's full form is
  // 203 + 1 + 104 = 308 characters, which is at least MAX_PATH (260). The short name's is 203 + 1
  // + 6 = 210.
  os.files.currentDirectory = L"C:\\" + std::wstring(200, L'd');
  const std::wstring shortName = L"fw.acl";
  const std::wstring longName = std::wstring(100, L'f') + L".acl";
  os.files.AddFile(shortName, {1});
  // The long file exists only under its "\\?\" form, so the open succeeds only if LongPaths
  // switches to that form.
  os.files.AddFile(L"\\\\?\\" + os.files.currentDirectory + L"\\" + longName, {2});
  wincli::LongPaths paths(os);
  EXPECT_EQ(paths.FileNameLimit(), 0U);
  for (const std::wstring& name : {shortName, longName}) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    const HANDLE file = paths.CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(paths.CloseHandle(file));
  }
  // The first journal entry is expected to be the short open, and the third the long open in the
  // "\\?\" form.
  EXPECT_NE(os.journal.front().find(L"CreateFileW C:\\"), std::wstring::npos);
  EXPECT_NE(os.journal[2].find(L"CreateFileW \\\\?\\C:\\"), std::wstring::npos);
}

// Several sends read the image at once: an open that shares with no one is refused beside another.
TEST(ConsoleSharedReads, TheImageOpensForEverySend) {
  MemoryPlatform os;
  os.files.AddFile(L"C:\\fw.acl", {1, 2, 3});
  wincli::SharedReads shared(os);
  const auto open = [&shared](DWORD access) {
    return shared.CreateFileW(L"C:\\fw.acl", access, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  // Both opens ask for no sharing, but both succeed through SharedReads.
  const HANDLE first = open(GENERIC_READ);
  const HANDLE second = open(GENERIC_READ);
  EXPECT_NE(first, INVALID_HANDLE_VALUE);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  // A direct open that shares with no one fails while the two handles are open, and sets the
  // sharing-violation error.
  EXPECT_EQ(os.CreateFileW(L"C:\\fw.acl", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE)
      << "the file shares reading only";
  EXPECT_EQ(os.lastError, ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(shared.CloseHandle(first));
  EXPECT_TRUE(shared.CloseHandle(second));
  // Closing both handles through SharedReads releases everything the platform handed out.
  EXPECT_TRUE(os.AllReleased());
}

}  // namespace
