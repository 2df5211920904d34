// The seam's Linux side on fixture trees: which printers the device-setup service lists and in
// which order, their instance identifiers, device paths and port names, the lookups and the
// Upgrade command over them, nodes that vanish or refuse the open, POSIX file I/O, named mutexes.
// The device-setup and registry answers themselves are in the conformance suite that every side
// shares (tests/unit/setup_conformance_test.cpp).
#include "platform/linux/linux_platform.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "discovery/path_lookup.h"
#include "discovery/port_lookup.h"
#include "discovery/port_name.h"
#include "discovery/setup_owners.h"
#include "discovery/usbprint.h"
#include "platform/linux/errno_map.h"
#include "platform/serial_number.h"
#include "platform/linux/utf8.h"
#include "tests/linux/sysfs_tree.h"
#include "tests/unit/test_support.h"
#include "transfer/messages.h"
#include "transfer/printer_ids.h"
#include "transfer/upgrade.h"

namespace {

using platform::linux_os::LinuxPlatform;
using platform::linux_os::Roots;
using platform::linux_os::Utf8FromWide;
using platform::linux_os::WideFromUtf8;
using sysfs_tree::Tree;

// The platform looks for sysfs under the tree's sys folder and for device nodes under its dev
// folder, so each test sees only the printers it added.
Roots RootsOf(const Tree& tree) { return Roots{tree.sys(), tree.dev()}; }

// Reads raw bytes. If the file cannot be opened, the iterators meet at once and the result is
// empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the lookups see of one device: instance identifier, interface device path, port name
// (the dev root shown as "<dev>").
struct Seen {
  std::string instanceId;
  std::string devicePath;
  std::string port;
  // Compares all three fields, so EXPECT_EQ on two vectors of Seen checks whole listings, in
  // order.
  bool operator==(const Seen& other) const {
    return instanceId == other.instanceId && devicePath == other.devicePath && port == other.port;
  }
};
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << seen.instanceId << " " << seen.devicePath << " " << seen.port;
}

// Walks the set as a device-setup caller would: it counts the index up until enumeration fails,
// and for each device reads the instance id, its usbprint interface, the interface detail and the
// port name. Failures are recorded with EXPECT and the walk goes on, so a bad device still shows
// in the returned listing.
std::vector<Seen> Enumerate(LinuxPlatform& os, const Tree& tree) {
  std::vector<Seen> seen;
  // The set is a local of this function, so it is gone before a caller checks OpenObjects.
  const discovery::DeviceSet set(os);
  EXPECT_TRUE(set.valid());
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    // The list must end with ERROR_NO_MORE_ITEMS in particular. Any other error would count as a
    // failure, not as the end.
    if (!os.SetupDiEnumDeviceInfo(set.get(), index, &device)) {
      EXPECT_EQ(os.GetLastError(), ERROR_NO_MORE_ITEMS);
      break;
    }
    wchar_t id[512] = {};
    EXPECT_TRUE(os.SetupDiGetDeviceInstanceIdW(set.get(), &device, id, 512, nullptr));
    SP_DEVICE_INTERFACE_DATA deviceInterface = {};
    deviceInterface.cbSize = sizeof(deviceInterface);
    EXPECT_TRUE(os.SetupDiEnumDeviceInterfaces(
        set.get(), &device, &discovery::kUsbPrintInterfaceClass, 0, &deviceInterface));
    // Every printer must have exactly one interface of the class: index 0 succeeds and index 1
    // fails.
    EXPECT_FALSE(os.SetupDiEnumDeviceInterfaces(
        set.get(), &device, &discovery::kUsbPrintInterfaceClass, 1, &deviceInterface));
    DWORD size = 0;
    // This first call passes no buffer and only asks for the size needed. Its failing return is
    // expected and not checked; size carries the answer into Read.
    os.SetupDiGetDeviceInterfaceDetailW(set.get(), &deviceInterface, nullptr, 0, &size, nullptr);
    discovery::InterfaceDetail detail(os);
    EXPECT_TRUE(detail.Read(set.get(), deviceInterface, size));
    wchar_t path[discovery::kDevicePathChars];
    detail.CopyDevicePath(path);
    // The buffer is zeroed, so if the lookup writes nothing the port reads as empty. The "No
    // printer" cases expect that.
    wchar_t port[16] = {};
    discovery::PortNameOfInterface(os, path, discovery::Dot4Exclusion::AfterOpeningKey, port);
    std::string devicePath = Utf8FromWide(path);
    // A test's tree lives in its own folder, so the dev root is swapped for "<dev>" to make the
    // expected paths fixed text. rfind at position 0 is a starts-with test, so only a leading dev
    // root is replaced.
    if (devicePath.rfind(tree.dev(), 0) == 0) devicePath.replace(0, tree.dev().size(), "<dev>");
    seen.push_back({Utf8FromWide(id), devicePath, Utf8FromWide(port)});
  }
  return seen;
}

// Keeps the text of every outcome it is told, in order, so a test can check both which messages a
// run showed and how many.
class Sink final : public transfer::MessageSink {
 public:
  void Tell(transfer::Outcome outcome) override {
    shown.emplace_back(transfer::MessageOf(outcome));
  }
  std::vector<std::wstring> shown;
};

// ---- Listing: which printers, in which order, named how. ----

struct Listing {
  const char* name;
  std::vector<fake::Printer> printers;
  // The devices that Enumerate must give, in this order.
  std::vector<Seen> seen;
  std::string chosenPort;  // what the port lookup gives for this tool's printer
};
void PrintTo(const Listing& c, std::ostream* out) { *out << c.name; }

// Starts from fake::Other so that vendor and product are free. It then sets the bus path and the
// interface layout. The listings show that an empty serial gives the bus path in the instance id,
// and a second interface adds "&MI_" and the interface number.
fake::Printer Make(unsigned number, std::string vendor, std::string product, std::string serial,
                   std::string busPath, unsigned interfaces = 1, unsigned interfaceNumber = 0) {
  fake::Printer printer =
      fake::Other(std::move(vendor), std::move(product), number, std::move(serial));
  printer.busPath = std::move(busPath);
  printer.interfaces = interfaces;
  printer.interfaceNumber = interfaceNumber;
  return printer;
}

// Listings come out by node number, not in the order added. SeveralByNumberOthersSkipped adds
// lp10, lp3, lp1, lp2 and expects 1, 2, 3, 10, so the sort is numeric; sorted as text, "lp10"
// would come before "lp2". Each port is USB followed by the node number in three digits. The
// chosen port is the first listed match of the tool's ids: EARLY at lp2, not LATE at lp10.
const Listing kListings[] = {
    {"NoPrinter", {}, {}, ""},
    {"OnePrinter",
     {Make(0, "0525", "a4a8", "SIM0001", "1-1")},
     {{"USB\\VID_0525&PID_A4A8\\SIM0001", "<dev>/usb/lp0", "USB000"}},
     "USB000"},
    {"SeveralByNumberOthersSkipped",
     {Make(10, "0525", "a4a8", "LATE", "1-4"), Make(3, "04b8", "0005", "EPS1", "1-2"),
      Make(1, "0525", "a4a9", "NEAR", "1-1"), Make(2, "0525", "a4a8", "EARLY", "1-3")},
     {{"USB\\VID_0525&PID_A4A9\\NEAR", "<dev>/usb/lp1", "USB001"},
      {"USB\\VID_0525&PID_A4A8\\EARLY", "<dev>/usb/lp2", "USB002"},
      {"USB\\VID_04B8&PID_0005\\EPS1", "<dev>/usb/lp3", "USB003"},
      {"USB\\VID_0525&PID_A4A8\\LATE", "<dev>/usb/lp10", "USB010"}},
     "USB002"},
    {"OtherVendorOnly",
     {Make(0, "04b8", "a4a8", "EPS1", "1-1")},
     {{"USB\\VID_04B8&PID_A4A8\\EPS1", "<dev>/usb/lp0", "USB000"}},
     ""},
    {"NoSerialGivesBusPath",
     {Make(0, "0525", "a4a8", "", "2-1.4")},
     {{"USB\\VID_0525&PID_A4A8\\2-1.4", "<dev>/usb/lp0", "USB000"}},
     "USB000"},
    {"CompositeCarriesInterface",
     {Make(4, "0525", "a4a8", "SIM0001", "1-1", 2, 1)},
     {{"USB\\VID_0525&PID_A4A8&MI_01\\SIM0001", "<dev>/usb/lp4", "USB004"}},
     "USB004"},
};

class ListingTest : public ::testing::TestWithParam<Listing> {};

TEST_P(ListingTest, ListsPrintersByNumberAndLooksThemUp) {
  const Listing& c = GetParam();
  Tree tree;
  for (const fake::Printer& printer : c.printers) tree.Add(printer);
  // Every lookup below reads this test's tree only.
  LinuxPlatform os(RootsOf(tree));

  EXPECT_EQ(Enumerate(os, tree), c.seen);
  // Asks for the port of the tool's own product and vendor. OtherVendorOnly and NoPrinter expect
  // it empty.
  const std::string port =
      Utf8FromWide(discovery::FindPortName(os, transfer::kProductId, transfer::kVendorId));
  EXPECT_EQ(port, c.chosenPort);
  // Only a found port has a device path to check. The expected path is the tree's dev root plus
  // what follows "<dev>" (five characters) in the listing.
  if (!c.chosenPort.empty()) {
    wchar_t path[discovery::kDevicePathChars];
    ASSERT_TRUE(discovery::FindDevicePath(os, WideFromUtf8(port).c_str(), path));
    for (const Seen& seen : c.seen) {
      if (seen.port != port) continue;
      EXPECT_EQ(Utf8FromWide(path), tree.dev() + seen.devicePath.substr(5));
    }
  }
  // Every set, key and handle the lookups opened must have been released by now.
  EXPECT_EQ(os.OpenObjects(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Sysfs, ListingTest, ::testing::ValuesIn(kListings),
                         test_support::ByName());

// hiddev0, lp01, lpx and lp7 must all be left out, so the listing holds only the real printer at
// lp0.
TEST(SysfsTest, IgnoresOtherUsbmiscNodesAndBrokenOnes) {
  Tree tree;
  tree.Add(Make(0, "0525", "a4a8", "SIM0001", "1-1"));
  // Not a printer node, a name that only starts like one, and a node whose device is gone.
  std::filesystem::create_directories(tree.sys() + "/class/usbmisc/hiddev0");
  std::filesystem::create_directories(tree.sys() + "/class/usbmisc/lp01");
  std::filesystem::create_directories(tree.sys() + "/class/usbmisc/lpx");
  // The link is relative to class/usbmisc and its target is never created, so the entry dangles.
  std::filesystem::create_directory_symlink("../../devices/gone",
                                            tree.sys() + "/class/usbmisc/lp7");
  LinuxPlatform os(RootsOf(tree));
  EXPECT_EQ(Enumerate(os, tree),
            (std::vector<Seen>{{"USB\\VID_0525&PID_A4A8\\SIM0001", "<dev>/usb/lp0", "USB000"}}));
}

// ---- Serial numbers: the device id's, else the USB descriptor's. ----

struct SerialCase {
  const char* name;
  std::string deviceId;
  std::string usbSerial;
  std::string serial;
};
void PrintTo(const SerialCase& c, std::ostream* out) { *out << c.name; }

// The keys SN, SERN and SERIALNUMBER match in any case and with blanks around them. The first key
// with a non-blank value wins: in FirstKeyWithAValue, "SN:" is empty, so B2 is taken before C3.
// The value is split from the key at the first colon only, so it keeps "12:34:56". Lookalike keys
// and pairs without a colon are skipped. Only when no key gives a value is the trimmed USB serial
// used.
const SerialCase kSerials[] = {
    {"ShortKey", "MFG:Maker;MDL:P58;CMD:ESC;SN:A12345;", "USBSER", "A12345"},
    {"LongKeyAnyCase", "MANUFACTURER:Maker;serialnumber:XY-9;", "USBSER", "XY-9"},
    {"MixedCaseSern", "MDL:P58;SeRn: 77 ;", "", "77"},
    {"FirstKeyWithAValue", "SN:;SERN:B2;SERIALNUMBER:C3", "", "B2"},
    {"LastPairWithoutSemicolon", "MDL:P58;SN:Z9", "", "Z9"},
    {"BlanksAroundKey", "MDL:P58; SN :K1;", "", "K1"},
    {"ValueKeepsItsColons", "SN:12:34:56;", "", "12:34:56"},
    {"NoSerialKeyFallsBackOnUsb", "MFG:Maker;MDL:P58;SNX:no;XSN:no;", " SIM0001 ", "SIM0001"},
    {"EmptyIdGivesUsbSerial", "", "SIM0001", "SIM0001"},
    {"PairsWithoutColonsSkipped", "SN;SERN;garbage;;SN:OK", "", "OK"},
    {"Neither", "MFG:Maker;", "", ""},
    {"BlankValuesAreNone", "SN:  ;", "  ", ""},
};

class SerialNumberTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialNumberTest, TheDeviceIdsSerialElseTheUsbOne) {
  const SerialCase& c = GetParam();
  // SerialNumber takes the IEEE 1284 device id first and the USB descriptor serial second.
  EXPECT_EQ(platform::SerialNumber(c.deviceId, c.usbSerial), c.serial);
}

INSTANTIATE_TEST_SUITE_P(Sysfs, SerialNumberTest, ::testing::ValuesIn(kSerials),
                         test_support::ByName());

// The listing reads them where usblp and the USB core show them.
TEST(SysfsTest, PrintersCarryTheirSerialNumbers) {
  Tree tree;
  fake::Printer withId = Make(0, "0525", "a4a8", "USB0", "1-1");
  withId.ieee1284Id = "MFG:Maker;MDL:P58;SERN:ID0;";
  tree.Add(withId);
  tree.Add(Make(1, "0525", "a4a8", "USB1", "1-2"));
  tree.Add(Make(2, "0525", "a4a8", "", "1-3"));

  const auto printers = platform::linux_os::ListPrinters(RootsOf(tree));
  ASSERT_EQ(printers.size(), 3U);
  EXPECT_EQ(printers[0].serial, "ID0");
  EXPECT_EQ(printers[0].instanceId, "USB\\VID_0525&PID_A4A8\\USB0");
  EXPECT_EQ(printers[1].serial, "USB1");
  // A printer with no USB serial and no serial key in any id gets an empty serial.
  EXPECT_EQ(printers[2].serial, "");
}

// ---- The Upgrade command over the fixture: real descriptors, a regular file as the node. ----

TEST(SysfsTest, UpgradeWritesTheImageToTheNodeAndReleasesAll) {
  Tree tree;
  tree.Add(Make(0, "0525", "a4a8", "SIM0001", "1-1"));
  const std::string image = tree.dev() + "/../image.acl";
  std::string bytes;
  // The image is three full 65536-byte chunks plus 17 bytes. Since 65536 × 7 is a multiple of 256,
  // i * 7 alone would give every chunk the same bytes; adding i / 65536 shifts each chunk by its
  // index, so a chunk written twice or out of order would show.
  for (int i = 0; i < 3 * 65536 + 17; ++i) bytes += static_cast<char>(i * 7 + i / 65536);
  std::ofstream(image, std::ios::binary) << bytes;
  std::vector<std::wstring> debugOutput;
  // The second argument collects debug text. One line is expected for the whole run: the path of
  // the node that was opened.
  LinuxPlatform os(RootsOf(tree), [&](const wchar_t* text) { debugOutput.emplace_back(text); });
  Sink sink;

  transfer::Upgrade(os, WideFromUtf8(image).c_str(), sink);

  EXPECT_EQ(sink.shown, std::vector<std::wstring>{transfer::kMsgSent});
  // The node is a regular file here, so after the run it must hold the image byte for byte.
  EXPECT_EQ(ReadAll(tree.NodePath(0)), bytes);
  EXPECT_EQ(debugOutput, std::vector<std::wstring>{WideFromUtf8(tree.NodePath(0))});
  EXPECT_EQ(os.OpenObjects(), 0U);

  // A file that is not there once the device is open: the device is released all the same.
  Sink missing;
  // The same platform is used again. The result carries the raw errno and the name exactly as
  // passed, and OpenObjects stays zero, so this failure path releases the device as well.
  const transfer::Result result =
      transfer::Upgrade(os, WideFromUtf8(image + ".gone").c_str(), missing);
  EXPECT_EQ(missing.shown, std::vector<std::wstring>{transfer::kMsgFileNotOpened});
  EXPECT_EQ(result.outcome, transfer::Outcome::kFileNotOpened);
  EXPECT_EQ(result.failure.systemError, ENOENT);
  EXPECT_EQ(result.failure.name, WideFromUtf8(image + ".gone"));
  EXPECT_EQ(os.OpenObjects(), 0U);
}

// ---- A node that vanishes between the listing and the open. ----

struct Vanishing {
  const char* name;
  // Changes the tree after the port has been found, as if the printer went away between listing
  // and open.
  void (*vanish)(Tree& tree);
  bool pathFound;   // the path lookup still finds the interface
  DWORD openError;  // what the open of the found path (or of nothing) gives
};
void PrintTo(const Vanishing& c, std::ostream* out) { *out << c.name; }

// Removing the sysfs entry hides the interface from the path lookup. Removing only the node leaves
// it listed, but the open then finds no file. Both cases must end in ERROR_FILE_NOT_FOUND with
// errno ENOENT.
const Vanishing kVanishings[] = {
    {"SysfsEntryGone", [](Tree& tree) { tree.RemoveClassEntry(0); }, false, ERROR_FILE_NOT_FOUND},
    {"DeviceNodeGone", [](Tree& tree) { tree.RemoveNode(0); }, true, ERROR_FILE_NOT_FOUND},
};

class VanishingTest : public ::testing::TestWithParam<Vanishing> {};

TEST_P(VanishingTest, TheOpenFailsAndNothingStaysOpen) {
  const Vanishing& c = GetParam();
  Tree tree;
  tree.Add(Make(0, "0525", "a4a8", "SIM0001", "1-1"));
  LinuxPlatform os(RootsOf(tree));
  // The port is looked up before anything vanishes, as an earlier listing would have found it.
  const std::wstring port = discovery::FindPortName(os, transfer::kProductId, transfer::kVendorId);
  ASSERT_EQ(port, L"USB000");

  c.vanish(tree);

  wchar_t path[discovery::kDevicePathChars];
  EXPECT_EQ(discovery::FindDevicePath(os, port.c_str(), path), c.pathFound);
  const HANDLE device = os.CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(device, INVALID_HANDLE_VALUE);
  EXPECT_EQ(os.GetLastError(), c.openError);
  EXPECT_EQ(os.SystemError(), ENOENT);
  EXPECT_EQ(os.OpenObjects(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Sysfs, VanishingTest, ::testing::ValuesIn(kVanishings),
                         test_support::ByName());

// ---- A node that refuses the open. ----

// A user outside the node's group: run as "nobody" in a child, since root opens anything.
TEST(RefusedOpenTest, AccessDeniedIsTheDeviceNotOpenedOutcome) {
  Tree tree;
  tree.Add(Make(0, "0525", "a4a8", "SIM0001", "1-1"));
  const std::string image = tree.dev() + "/../image.acl";
  std::ofstream(image) << "x";
  // The folder and the image are readable by anyone, while the node at 0660 admits only its owner
  // and group.
  chmod((tree.dev() + "/..").c_str(), 0755);
  chmod(image.c_str(), 0644);
  chmod(tree.NodePath(0).c_str(), 0660);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A root process drops to uid and gid 65534 first; exit 10 marks a failed drop. Every check is
    // folded into one exit code, because EXPECT in a forked child never reaches the parent's
    // results.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    LinuxPlatform os(RootsOf(tree));
    Sink sink;
    const transfer::Result result = transfer::Upgrade(os, WideFromUtf8(image).c_str(), sink);
    const bool refused = sink.shown == std::vector<std::wstring>{transfer::kMsgDeviceNotOpened} &&
                         result.outcome == transfer::Outcome::kDeviceNotOpened &&
                         result.failure.systemError == EACCES &&
                         result.failure.name == WideFromUtf8(tree.NodePath(0)) &&
                         os.GetLastError() == ERROR_ACCESS_DENIED && os.OpenObjects() == 0;
    _exit(refused ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct ErrnoCase {
  int error;
  DWORD code;
};

// What the callers test: usblp's second opener (EBUSY), a node outside the user's group (EACCES),
// an unplugged printer (ENODEV, EIO), a missing file.
TEST(ErrnoMapTest, MapsTheErrorsTheCallersTest) {
  // Several errors share one code: EACCES, EPERM and EISDIR all give ERROR_ACCESS_DENIED, ENODEV
  // and ENXIO give ERROR_DEVICE_NOT_CONNECTED, and 0 gives ERROR_SUCCESS.
  const ErrnoCase cases[] = {
      {0, ERROR_SUCCESS},
      {ENOENT, ERROR_FILE_NOT_FOUND},
      {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_ACCESS_DENIED},
      {EISDIR, ERROR_ACCESS_DENIED},
      {EBUSY, ERROR_SHARING_VIOLATION},
      {ENODEV, ERROR_DEVICE_NOT_CONNECTED},
      {ENXIO, ERROR_DEVICE_NOT_CONNECTED},
      {EIO, ERROR_GEN_FAILURE},
      {ENOSPC, ERROR_DISK_FULL},
      {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
      {EBADF, ERROR_INVALID_HANDLE},
      {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
      {EINVAL, ERROR_INVALID_PARAMETER},
  };
  for (const ErrnoCase& c : cases) {
    EXPECT_EQ(platform::linux_os::ErrorFromErrno(c.error), c.code) << "errno " << c.error;
  }
}

// ---- Files over POSIX. ----

class FilesTest : public ::testing::Test {
 protected:
  // Every open in these tests is read-only, with no sharing, of an existing path.
  HANDLE OpenForReading(const std::string& path) {
    return os.CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  Tree tree;
  // Members are built in the order they are declared, so the tree exists before RootsOf reads it.
  LinuxPlatform os{RootsOf(tree)};
};

struct TypeCase {
  const char* name;
  std::string (*make)(const Tree& tree);  // gives the path to open
  DWORD type;
};

TEST_F(FilesTest, TellsTheKindOfWhatWasOpened) {
  const TypeCase cases[] = {
      {"disk file",
       [](const Tree& t) {
         std::ofstream(t.dev() + "/f") << "x";
         return t.dev() + "/f";
       },
       FILE_TYPE_DISK},
      {"character device", [](const Tree&) { return std::string("/dev/null"); }, FILE_TYPE_CHAR},
      // Without a writer: the open must not wait for one.
      {"fifo",
       [](const Tree& t) {
         mkfifo((t.dev() + "/p").c_str(), 0600);
         return t.dev() + "/p";
       },
       FILE_TYPE_PIPE},
  };
  // Each case is opened, typed and closed again, so a later case starts with no handle left over.
  for (const TypeCase& c : cases) {
    const HANDLE file = OpenForReading(c.make(tree));
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(os.GetFileType(file), c.type) << c.name;
    EXPECT_TRUE(os.CloseHandle(file));
  }
  // An invalid handle has no type and sets ERROR_INVALID_HANDLE.
  EXPECT_EQ(os.GetFileType(INVALID_HANDLE_VALUE), FILE_TYPE_UNKNOWN);
  EXPECT_EQ(os.GetLastError(), ERROR_INVALID_HANDLE);
}

// 100000 bytes read in 65536-byte requests give 65536, then 100000 − 65536 = 34464, then 0 at the
// end of the file, with every call succeeding. Closing the same handle twice fails the second
// time.
TEST_F(FilesTest, ReadsWholeChunksAndKnowsTheLength) {
  const std::string path = tree.dev() + "/image";
  std::ofstream(path, std::ios::binary) << std::string(100000, 'a');
  const HANDLE file = OpenForReading(path);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  EXPECT_TRUE(os.GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 100000);
  std::vector<BYTE> buffer(65536);
  DWORD read = 0;
  EXPECT_TRUE(os.ReadFile(file, buffer.data(), 65536, &read, nullptr));
  EXPECT_EQ(read, 65536U);
  EXPECT_TRUE(os.ReadFile(file, buffer.data(), 65536, &read, nullptr));
  EXPECT_EQ(read, 100000U - 65536U);
  EXPECT_TRUE(os.ReadFile(file, buffer.data(), 65536, &read, nullptr));
  EXPECT_EQ(read, 0U);
  EXPECT_TRUE(os.CloseHandle(file));
  EXPECT_FALSE(os.CloseHandle(file));
  EXPECT_EQ(os.GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, RefusesFoldersMissingFilesAndWrongRequests) {
  // A folder is refused as access denied, as EISDIR maps in the errno table.
  EXPECT_EQ(OpenForReading(tree.dev()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(os.GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenForReading(tree.dev() + "/missing"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(os.GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(os.SystemError(), ENOENT);
  // Any disposition but OPEN_EXISTING is refused as an invalid parameter before anything is
  // opened.
  EXPECT_EQ(
      os.CreateFileW(L"/dev/null", GENERIC_READ, 0, nullptr, 2 /* CREATE_ALWAYS */, 0, nullptr),
      INVALID_HANDLE_VALUE);
  EXPECT_EQ(os.GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(os.OpenObjects(), 0U);
}

// The raw bytes in the name must survive the trip to wide text and back unchanged, or the open
// below would look for a different file.
TEST_F(FilesTest, FileNamesOfAnyBytesSurvive) {
  const std::string name = tree.dev() + "/固件\xff\xfe.acl";
  std::ofstream(name) << "x";
  EXPECT_EQ(Utf8FromWide(WideFromUtf8(name).c_str()), name);
  const HANDLE file = OpenForReading(name);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  os.CloseHandle(file);
}

TEST_F(FilesTest, FullPathJoinsTheCurrentFolder) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
  wchar_t full[MAX_PATH];
  // A relative name is joined to the current folder with a slash. The return value is the length
  // without the terminator.
  const DWORD length = os.GetFullPathNameW(L"fw.acl", MAX_PATH, full, nullptr);
  EXPECT_EQ(Utf8FromWide(full), std::string(here) + "/fw.acl");
  EXPECT_EQ(length, std::wcslen(full));
  // "/a/b" needs 4 characters plus a terminator, which does not fit in 2, so the call returns the
  // 5 it needs.
  EXPECT_EQ(os.GetFullPathNameW(L"/a/b", 2, full, nullptr), 5U);
}

// ---- Named mutexes: shared by the user's processes (by every user's in the Global\ namespace),
// gone with their holder. ----

TEST(MutexTest, TakenWhileHeldAndFreeOnceClosedOrItsProcessEnds) {
  // Two platform objects keep separate handles to the same named mutexes. The name holds the
  // process id, so runs at the same time do not meet.
  LinuxPlatform first;
  LinuxPlatform second;
  const std::wstring name = L"tavi_marlo test " + std::to_wstring(getpid());
  const HANDLE held = first.CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(first.GetLastError(), ERROR_SUCCESS);

  // Opening a name that is already held still returns a handle, but sets ERROR_ALREADY_EXISTS.
  const HANDLE again = second.CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(second.GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(second.CloseHandle(again));
  // A different long name is a different mutex, however long the names.
  const std::wstring longName(300, L'n');
  const HANDLE longOne = second.CreateMutexW(nullptr, FALSE, (longName + L"1").c_str());
  const HANDLE longTwo = second.CreateMutexW(nullptr, FALSE, (longName + L"2").c_str());
  // Read after the second create, this shows that 300 characters plus "2" did not meet 300
  // characters plus "1".
  EXPECT_EQ(second.GetLastError(), ERROR_SUCCESS);
  second.CloseHandle(longOne);
  second.CloseHandle(longTwo);

  // Once the only other holder has closed, the name is free again.
  EXPECT_TRUE(first.CloseHandle(held));
  const HANDLE free = second.CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(second.GetLastError(), ERROR_SUCCESS);
  second.CloseHandle(free);

  // Held by another process, and released when it exits without closing.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LinuxPlatform own;
    own.CreateMutexW(nullptr, FALSE, name.c_str());
    const char ok = own.GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    // The child keeps the mutex until it is killed. SIGKILL ends it without CloseHandle, so the
    // release must come from the process ending.
    pause();
    _exit(0);
  }
  char ok = 0;
  // Waiting for the child's byte keeps the parent from probing before the child holds the name.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  const HANDLE whileHeld = second.CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(second.GetLastError(), ERROR_ALREADY_EXISTS);
  second.CloseHandle(whileHeld);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  const HANDLE afterExit = second.CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(second.GetLastError(), ERROR_SUCCESS);
  second.CloseHandle(afterExit);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(second.OpenObjects(), 0U);
}

TEST(MutexTest, GlobalNamesAreTheMachinesOthersEachUsersOwn) {
  LinuxPlatform os;
  const std::wstring own = L"tavi_marlo test " + std::to_wstring(getpid());
  const std::wstring global = L"Global\\" + own;
  const HANDLE machines = os.CreateMutexW(nullptr, FALSE, global.c_str());
  ASSERT_EQ(os.GetLastError(), ERROR_SUCCESS);
  const HANDLE users = os.CreateMutexW(nullptr, FALSE, own.c_str());
  ASSERT_EQ(os.GetLastError(), ERROR_SUCCESS);

  // Another user's process: "nobody" finds the global name taken, its own name of the same
  // words free.
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Supplementary groups, gid and uid are all dropped to 65534; any failure exits with 2.
    // setgroups needs root, so this test does too.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    LinuxPlatform other;
    const auto seen = [&other](const std::wstring& name) {
      const HANDLE handle = other.CreateMutexW(nullptr, FALSE, name.c_str());
      const DWORD error = other.GetLastError();
      other.CloseHandle(handle);
      // 't' means taken, 'f' means free, and '?' means any other error, so a create that failed
      // shows in the answer.
      return error == ERROR_ALREADY_EXISTS ? 't' : error == ERROR_SUCCESS ? 'f' : '?';
    };
    const char seenBoth[2] = {seen(global), seen(own)};
    _exit(write(answer[1], seenBoth, 2) == 2 ? 0 : 1);
  }
  // The parent closes its own write end, so the read sees end of file if the child dies before
  // writing.
  close(answer[1]);
  char seenBoth[2] = {0, 0};
  EXPECT_EQ(read(answer[0], seenBoth, 2), 2);
  int status = 0;
  waitpid(child, &status, 0);
  // A wait status of 0 means the child exited normally with code 0.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seenBoth[0], 't');  // taken: the machine's
  EXPECT_EQ(seenBoth[1], 'f');  // free: this user's name is not the other's
  close(answer[0]);
  EXPECT_TRUE(os.CloseHandle(machines));
  EXPECT_TRUE(os.CloseHandle(users));
}

}  // namespace
