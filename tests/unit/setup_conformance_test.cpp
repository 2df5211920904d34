// The device-setup service and the interface keys as every side of the seam that runs here
// answers them: the in-memory world and sysfs fixture trees. One table: each row a call and what
// it gives, the last error poisoned before every call, so that a failure that forgets to set it
// shows. Where the sides answer differently the row says so.
#include <gtest/gtest.h>

#include <cstddef>
#include <cwchar>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "discovery_world.h"
#include "platform/forwarding_platform.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"
#include "platform/memory/memory_platform.h"
#include "tests/linux/sysfs_tree.h"
#include "tests/printers/fake_printer.h"
#include "tests/printers/memory_world.h"

namespace {

using discovery_test::kClassText;
using discovery_test::KeyOf;
using discovery_test::kPortNumberValue;
using discovery_test::kUsbPrint;
using discovery_test::SizedRecord;
using platform::SameGuid;

// Runs one table of device-setup and registry calls against two implementations of the platform
// seam: an in-memory world and a Linux platform over a sysfs fixture tree, each holding the same
// printers. For each row and side, RunRow builds a fresh side and wraps it in a Harness. The
// Harness's Poisoning platform sets the last error to kPoison before each device-setup and
// registry call, then the row's function runs and its Answer is compared with the row's expected
// answer for that side. Sets and keys opened through Harness helpers are released when the Harness
// goes out of scope, after which the side must report no open objects. Rows read the last error
// straight from the side's own platform, so reading it never poisons it again.
constexpr DWORD kPoison = 0xDEADBEEF;
// Only the wanted side of an Answer comparison treats this as a wildcard; Succeeds, Gives and
// TextOrder use it.
constexpr DWORD kAnyError = 0xFFFFFFFF;  // a success: the last error is not asked
// Byte offset of the path text inside a detail record; DetailSizeOf adds the path's bytes after
// it.
constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
// The access mask KeyForWriting passes; the rows expect the in-memory side to accept it and the
// Linux side to refuse it with ERROR_ACCESS_DENIED.
constexpr REGSAM kKeyWrite = 0x20006;

// The printers of every world.
const fake::Printer kPrinters[] = {fake::Ours(2, "SIM0002"), fake::Ours(7, "SIM0007")};
// Element count of kPrinters. Loops use it as their bound, and it is also the first index past the
// last printer, where enumerations must report ERROR_NO_MORE_ITEMS.
constexpr std::size_t kCount = sizeof(kPrinters) / sizeof(kPrinters[0]);

// Widens the instance id one byte to one wide character, so it matches the platform's wide id only
// when every character of the id is ASCII.
std::wstring WideInstanceIdOf(const fake::Printer& printer) {
  const std::string id = fake::InstanceIdOf(printer);
  return std::wstring(id.begin(), id.end());
}

// One implementation of the seam holding the world of kPrinters.
class Side {
 public:
  // Each side is built fresh per test, so an Unplug in one row never reaches another.
  virtual ~Side() = default;
  // The raw platform: calls made through it are not poisoned, which is why the Harness reads the
  // last error and releases objects through it.
  virtual platform::Platform& os() = 0;
  // Puts kPoison into this side's last error, so a call that fails without setting its own error
  // leaves kPoison behind and its row's comparison shows it.
  virtual void Poison() = 0;
  virtual std::wstring DevicePathOf(std::size_t printer) const = 0;
  // A device path of the kind this side gives that no printer has.
  virtual std::wstring AbsentPath() const = 0;
  // Takes the printer at this index in kPrinters out of the world. Later sets and key opens no
  // longer see it, while sets opened before keep it.
  virtual void Unplug(std::size_t printer) = 0;
  // Count of device sets and keys still open; RunRow expects zero once the Harness is gone.
  virtual std::size_t OpenObjects() const = 0;
};

class MemorySide final : public Side {
 public:
  // Adds the printers in kPrinters order and keeps each returned path, so m_paths[i] belongs to
  // kPrinters[i].
  MemorySide() {
    for (const fake::Printer& printer : kPrinters)
      m_paths.push_back(fake::AddTo(m_os.setup, printer));
  }
  platform::Platform& os() override { return m_os; }
  void Poison() override { m_os.lastError = kPoison; }
  std::wstring DevicePathOf(std::size_t printer) const override { return m_paths[printer]; }
  std::wstring AbsentPath() const override { return L"\\\\?\\usb#vid_0525&pid_a4a8#absent"; }
  // Erases by position, so it assumes the device list is still in kPrinters order. m_paths is left
  // whole, so DevicePathOf and KeyOfPrinter still name an unplugged printer, which
  // KeyOfAnUnpluggedPrinter needs.
  void Unplug(std::size_t printer) override {
    m_os.setup.devices.erase(m_os.setup.devices.begin() + static_cast<std::ptrdiff_t>(printer));
    m_os.setup.registry.erase(KeyOf(m_paths[printer]));
  }
  // Both kinds of handle count, since the Harness releases both sets and keys.
  std::size_t OpenObjects() const override { return m_os.OpenDeviceSets() + m_os.OpenKeys(); }

 private:
  platform::memory::MemoryPlatform m_os;
  std::vector<std::wstring> m_paths;
};

class SysfsSide final : public Side {
 public:
  SysfsSide() {
    // Each printer's entries are added to the fixture tree before m_os is used.
    for (const fake::Printer& printer : kPrinters) m_tree.Add(printer);
  }
  platform::Platform& os() override { return m_os; }
  void Poison() override { m_os.SetLastError(kPoison); }
  // The path is the tree's node for the printer's number, not its index, turned from UTF-8 into
  // wide text.
  std::wstring DevicePathOf(std::size_t printer) const override {
    return platform::linux_os::WideFromUtf8(m_tree.NodePath(kPrinters[printer].number));
  }
  std::wstring AbsentPath() const override {
    // Built from the same node form as real printers, but with a number that neither fixture
    // printer is given.
    return platform::linux_os::WideFromUtf8(m_tree.NodePath(8));
  }
  // Removes only the printer's class entry, keyed by its number; DevicePathOf still yields the
  // same path afterwards.
  void Unplug(std::size_t printer) override { m_tree.RemoveClassEntry(kPrinters[printer].number); }
  std::size_t OpenObjects() const override { return m_os.OpenObjects(); }

 private:
  // Declared before m_os because m_os's initializer reads m_tree.sys() and m_tree.dev();
  // reordering them would hand the platform roots of an unbuilt tree.
  sysfs_tree::Tree m_tree;
  platform::linux_os::LinuxPlatform m_os{platform::linux_os::Roots{m_tree.sys(), m_tree.dev()}};
};

// Poisons the last error before every device-setup and registry call, as Wine's tests do.
class Poisoning final : public platform::ForwardingPlatform {
 public:
  // Forwards to the side's own platform, and poisons through the side so the poison lands in the
  // same last error the forwarded call would set.
  explicit Poisoning(Side& side) : ForwardingPlatform(side.os()), m_side(side) {}

  // Every override below first poisons, then forwards unchanged. Calls not overridden here, such
  // as lstrcmpiW and GetLastError, run without poisoning.
  HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator, HWND parent,
                                DWORD flags) override {
    m_side.Poison();
    return ForwardingPlatform::SetupDiGetClassDevsW(classGuid, enumerator, parent, flags);
  }
  BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, SP_DEVINFO_DATA* device) override {
    m_side.Poison();
    return ForwardingPlatform::SetupDiEnumDeviceInfo(set, memberIndex, device);
  }
  BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device, wchar_t* instanceId,
                                   DWORD capacity, DWORD* requiredSize) override {
    m_side.Poison();
    return ForwardingPlatform::SetupDiGetDeviceInstanceIdW(set, device, instanceId, capacity,
                                                           requiredSize);
  }
  BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                   const GUID* interfaceClass, DWORD memberIndex,
                                   SP_DEVICE_INTERFACE_DATA* deviceInterface) override {
    m_side.Poison();
    return ForwardingPlatform::SetupDiEnumDeviceInterfaces(set, device, interfaceClass, memberIndex,
                                                           deviceInterface);
  }
  BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                        SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                        DWORD* requiredSize, SP_DEVINFO_DATA* device) override {
    m_side.Poison();
    return ForwardingPlatform::SetupDiGetDeviceInterfaceDetailW(set, deviceInterface, detail,
                                                                detailSize, requiredSize, device);
  }
  // Poisoning before destroy lets DestroyResetsTheLastError check that a successful destroy writes
  // ERROR_SUCCESS rather than leaving the last error as it was.
  BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override {
    m_side.Poison();
    return ForwardingPlatform::SetupDiDestroyDeviceInfoList(set);
  }
  LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options, REGSAM access,
                        HKEY* key) override {
    m_side.Poison();
    return ForwardingPlatform::RegOpenKeyExW(root, subKey, options, access, key);
  }
  LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                           BYTE* data, DWORD* size) override {
    m_side.Poison();
    return ForwardingPlatform::RegQueryValueExW(key, valueName, reserved, type, data, size);
  }
  LSTATUS RegCloseKey(HKEY key) override {
    m_side.Poison();
    return ForwardingPlatform::RegCloseKey(key);
  }

 private:
  Side& m_side;
};

// What a call gave: its result (a BOOL, or an LSTATUS) and the last error right after it.
struct Answer {
  // Wide enough for both a BOOL and an LSTATUS, so one struct serves device-setup and registry
  // rows alike.
  long result;
  DWORD lastError;
};
// Not symmetric: only b's lastError may be the wildcard, so rows pass the actual answer first and
// the wanted one second.
bool operator==(const Answer& a, const Answer& b) {
  return a.result == b.result && (b.lastError == kAnyError || a.lastError == b.lastError);
}
// Prints the last error in hexadecimal for gtest's failure messages, then restores decimal so
// later output is unaffected.
std::ostream& operator<<(std::ostream& out, const Answer& answer) {
  return out << "result " << answer.result << ", last error 0x" << std::hex << answer.lastError
             << std::dec;
}

// A row's world: the side, its poisoned platform, and what the row opened, released at its end.
class Harness {
 public:
  // m_side is declared before m_os, so the side is bound before Poisoning is built from it.
  explicit Harness(Side& side) : m_side(side), m_os(side) {}
  // Releases through the unpoisoned platform and ignores the results. A set the row already
  // destroyed is destroyed again here, failing harmlessly, as DestroyedSetIsNoSet shows such a
  // call does.
  ~Harness() {
    for (const HDEVINFO set : m_sets) m_side.os().SetupDiDestroyDeviceInfoList(set);
    for (const HKEY key : m_keys) m_side.os().RegCloseKey(key);
  }

  platform::Platform& os() { return m_os; }
  Side& side() { return m_side; }

  // Reads the last error from the side's platform right after the call, with no poisoning in
  // between.
  Answer Bool(BOOL result) { return {result, m_side.os().GetLastError()}; }
  // Registry rows compare the status; the last error is read for the printout but Gives makes it a
  // wildcard.
  Answer Status(LSTATUS status) { return {status, m_side.os().GetLastError()}; }

  // Asks for present devices exposing the kUsbPrint interface. The set is recorded even if the
  // expectation fails, so the destructor tries to release whatever came back.
  HDEVINFO Open() {
    const HDEVINFO set = m_os.SetupDiGetClassDevsW(&kUsbPrint, nullptr, nullptr,
                                                   DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    m_sets.push_back(set);
    return set;
  }
  // A failed enumeration is reported, yet the record is still returned, so the row carries on and
  // its own answer shows the next failure.
  SP_DEVINFO_DATA Device(HDEVINFO set, DWORD index) {
    SP_DEVINFO_DATA device = SizedRecord<SP_DEVINFO_DATA>();
    EXPECT_TRUE(m_os.SetupDiEnumDeviceInfo(set, index, &device));
    return device;
  }
  SP_DEVICE_INTERFACE_DATA Interface(HDEVINFO set, DWORD index) {
    SP_DEVICE_INTERFACE_DATA deviceInterface = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
    EXPECT_TRUE(
        m_os.SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrint, index, &deviceInterface));
    return deviceInterface;
  }
  // The device path an interface record names, or "<none>".
  std::wstring PathOf(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& deviceInterface) {
    // std::max_align_t elements give storage aligned for any type, so the cast record is properly
    // aligned; 64 elements is the capacity passed below.
    std::vector<std::max_align_t> block(64);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
    // cbSize names the fixed record's size, not the buffer's; the buffer's size goes in
    // detailSize.
    detail->cbSize = sizeof(*detail);
    if (!m_os.SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, detail,
                                               64 * sizeof(std::max_align_t), nullptr, nullptr)) {
      // Never equal to a real device path, so a failed read makes the caller's EXPECT_EQ fail with
      // a readable value.
      return L"<none>";
    }
    return detail->DevicePath;
  }
  // Only opens that succeed are recorded, so the destructor closes exactly the keys this Harness
  // opened and no failed handle.
  LSTATUS OpenKey(const std::wstring& path, HKEY& key, REGSAM access = KEY_QUERY_VALUE) {
    const LSTATUS status = m_os.RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key);
    if (status == static_cast<LSTATUS>(ERROR_SUCCESS)) m_keys.push_back(key);
    return status;
  }
  // Goes from the side's device path through KeyOf, so it works for an unplugged printer as well.
  std::wstring KeyOfPrinter(std::size_t printer) const {
    return KeyOf(m_side.DevicePathOf(printer));
  }

 private:
  Side& m_side;
  Poisoning m_os;
  std::vector<HDEVINFO> m_sets;
  std::vector<HKEY> m_keys;
};

LSTATUS Ok() { return static_cast<LSTATUS>(ERROR_SUCCESS); }
// A success's last error is not checked, since neither side is expected to clear the poison on
// success except where a row says so.
Answer Succeeds() { return {TRUE, kAnyError}; }
// Checks both FALSE and the exact error, so a failure that left kPoison in place does not match.
Answer Fails(DWORD error) { return {FALSE, error}; }
// Registry calls give their status as the result; the last error is not part of the check.
Answer Gives(DWORD status) { return {static_cast<LSTATUS>(status), kAnyError}; }

struct Row {
  const char* name;
  // Each row function takes the Harness and the row's arg, which picks a variant (a size delta, a
  // printer index, a key kind or a text pair).
  Answer (*call)(Harness& h, int arg);
  int arg;
  // The answer wanted from the in-memory side; sysfs below is the one wanted from the Linux side,
  // and they differ only where the sides answer differently.
  Answer memory;
  Answer sysfs;
};
// gtest prints a parameter with this, so failure messages name the row instead of dumping its
// bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// ---- The rows ----

Answer DevicesInOrder(Harness& h, int) {
  // The set lists printers in kPrinters order: member i must carry printer i's instance id.
  const HDEVINFO set = h.Open();
  for (DWORD i = 0; i < kCount; ++i) {
    SP_DEVINFO_DATA device = h.Device(set, i);
    wchar_t id[512];
    EXPECT_TRUE(h.os().SetupDiGetDeviceInstanceIdW(set, &device, id, 512, nullptr));
    EXPECT_EQ(std::wstring(id), WideInstanceIdOf(kPrinters[i]));
  }
  SP_DEVINFO_DATA device = SizedRecord<SP_DEVINFO_DATA>();
  // The first index past the end; both sides must answer ERROR_NO_MORE_ITEMS here.
  return h.Bool(h.os().SetupDiEnumDeviceInfo(set, kCount, &device));
}

// Rows pass delta -4, -1, 1 and 4 and all expect ERROR_INVALID_USER_BUFFER, so only the exact
// record size is accepted, neither larger nor smaller.
Answer DeviceRecordOfTheWrongSize(Harness& h, int delta) {
  const HDEVINFO set = h.Open();
  SP_DEVINFO_DATA device = SizedRecord<SP_DEVINFO_DATA>();
  device.cbSize += delta;
  return h.Bool(h.os().SetupDiEnumDeviceInfo(set, 0, &device));
}

Answer DeviceRecordMissing(Harness& h, int) {
  const HDEVINFO set = h.Open();
  // A null record: the in-memory side reports ERROR_INVALID_PARAMETER, the Linux side
  // ERROR_INVALID_USER_BUFFER.
  return h.Bool(h.os().SetupDiEnumDeviceInfo(set, 0, nullptr));
}

Answer DevicesOfNoSet(Harness& h, int) {
  SP_DEVINFO_DATA device = SizedRecord<SP_DEVINFO_DATA>();
  // INVALID_HANDLE_VALUE was never opened, so no set is recorded and nothing is released.
  return h.Bool(h.os().SetupDiEnumDeviceInfo(INVALID_HANDLE_VALUE, 0, &device));
}

Answer InstanceIdWithoutRoomForItsNull(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVINFO_DATA device = h.Device(set, 0);
  // A capacity of exactly the id's characters leaves no room for the terminator. For a
  // 20-character id, capacity 20 must fail while required becomes 21.
  const auto length = static_cast<DWORD>(WideInstanceIdOf(kPrinters[0]).size());
  // 64 wide characters, so this row needs an instance id of at most 63 characters for the retry
  // with length + 1 to fit.
  wchar_t id[64];
  DWORD required = 0;
  const Answer answer =
      h.Bool(h.os().SetupDiGetDeviceInstanceIdW(set, &device, id, length, &required));
  EXPECT_EQ(required, length + 1);
  // The retry with the reported size must succeed, which proves required counts the terminator.
  EXPECT_TRUE(h.os().SetupDiGetDeviceInstanceIdW(set, &device, id, length + 1, nullptr));
  return answer;
}

Answer InstanceIdSizeQuery(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVINFO_DATA device = h.Device(set, 1);
  DWORD required = 0;
  // A null buffer with zero capacity is a size query: it fails with ERROR_INSUFFICIENT_BUFFER yet
  // fills required.
  const Answer answer =
      h.Bool(h.os().SetupDiGetDeviceInstanceIdW(set, &device, nullptr, 0, &required));
  EXPECT_EQ(required, WideInstanceIdOf(kPrinters[1]).size() + 1);
  return answer;
}

Answer InstanceIdOfNoRecord(Harness& h, int) {
  const HDEVINFO set = h.Open();
  // A null record with a null buffer: both sides must check the record and report
  // ERROR_INVALID_PARAMETER.
  return h.Bool(h.os().SetupDiGetDeviceInstanceIdW(set, nullptr, nullptr, 0, nullptr));
}

Answer InstanceIdOfARecordOfTheWrongSize(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVINFO_DATA device = h.Device(set, 0);
  // A record from a real enumeration with only its size wrong, so the size check alone can be what
  // fails.
  device.cbSize += 1;
  wchar_t id[512];
  return h.Bool(h.os().SetupDiGetDeviceInstanceIdW(set, &device, id, 512, nullptr));
}

// A zeroed record, or one of another set beyond this set's end, names no member.
Answer InstanceIdOfNoMember(Harness& h, int beyond) {
  const HDEVINFO set = h.Open();
  SP_DEVINFO_DATA device = SizedRecord<SP_DEVINFO_DATA>();
  // With two printers, kCount + 1 is 3, past both members.
  if (beyond) device.Reserved = kCount + 1;
  wchar_t id[512];
  return h.Bool(h.os().SetupDiGetDeviceInstanceIdW(set, &device, id, 512, nullptr));
}

Answer InstanceIdOfAClosedSet(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVINFO_DATA device = h.Device(set, 0);
  // The set is destroyed before the call; the stale handle must be refused with
  // ERROR_INVALID_HANDLE, and the Harness's later destroy of it fails quietly.
  EXPECT_TRUE(h.os().SetupDiDestroyDeviceInfoList(set));
  wchar_t id[512];
  return h.Bool(h.os().SetupDiGetDeviceInstanceIdW(set, &device, id, 512, nullptr));
}

Answer InterfacesOverTheSet(Harness& h, int) {
  const HDEVINFO set = h.Open();
  for (DWORD i = 0; i < kCount; ++i) {
    SP_DEVICE_INTERFACE_DATA deviceInterface = h.Interface(set, i);
    // SameGuid compares the class field by field. Paths must match the side's, in kPrinters order.
    EXPECT_TRUE(SameGuid(deviceInterface.InterfaceClassGuid, kUsbPrint));
    EXPECT_EQ(h.PathOf(set, deviceInterface), h.side().DevicePathOf(i));
  }
  SP_DEVICE_INTERFACE_DATA deviceInterface = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  return h.Bool(
      h.os().SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrint, kCount, &deviceInterface));
}

Answer InterfacesOfADevice(Harness& h, int) {
  const HDEVINFO set = h.Open();
  // Restricting to the second device: it has exactly one interface, so index 0 succeeds and index
  // 1 runs out.
  SP_DEVINFO_DATA device = h.Device(set, 1);
  SP_DEVICE_INTERFACE_DATA deviceInterface = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  EXPECT_TRUE(h.os().SetupDiEnumDeviceInterfaces(set, &device, &kUsbPrint, 0, &deviceInterface));
  EXPECT_EQ(h.PathOf(set, deviceInterface), h.side().DevicePathOf(1));
  return h.Bool(h.os().SetupDiEnumDeviceInterfaces(set, &device, &kUsbPrint, 1, &deviceInterface));
}

// Same four deltas as for device records; interface records also accept only their exact size.
Answer InterfaceRecordOfTheWrongSize(Harness& h, int delta) {
  const HDEVINFO set = h.Open();
  SP_DEVICE_INTERFACE_DATA deviceInterface = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  deviceInterface.cbSize += delta;
  return h.Bool(h.os().SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrint, 0, &deviceInterface));
}

Answer InterfaceRecordMissing(Harness& h, int) {
  const HDEVINFO set = h.Open();
  return h.Bool(h.os().SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrint, 0, nullptr));
}

Answer InterfacesOfNoClass(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVICE_INTERFACE_DATA deviceInterface = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  // No class: the in-memory side reports ERROR_INVALID_PARAMETER, while the Linux side simply
  // finds no interfaces.
  return h.Bool(h.os().SetupDiEnumDeviceInterfaces(set, nullptr, nullptr, 0, &deviceInterface));
}

Answer InterfacesOfAnotherClass(Harness& h, int) {
  const HDEVINFO set = h.Open();
  // An arbitrary class other than kUsbPrint; only the Linux side filters by it.
  const GUID other = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  SP_DEVICE_INTERFACE_DATA deviceInterface = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  return h.Bool(h.os().SetupDiEnumDeviceInterfaces(set, nullptr, &other, 0, &deviceInterface));
}

Answer InterfacesOfADeviceRecordOfTheWrongSize(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVINFO_DATA device = h.Device(set, 0);
  // The interface record is sized right; only the device record used as the filter is one byte
  // short.
  device.cbSize -= 1;
  SP_DEVICE_INTERFACE_DATA deviceInterface = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  return h.Bool(h.os().SetupDiEnumDeviceInterfaces(set, &device, &kUsbPrint, 0, &deviceInterface));
}

Answer InterfacesOfNoSet(Harness& h, int) {
  SP_DEVICE_INTERFACE_DATA deviceInterface = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  return h.Bool(h.os().SetupDiEnumDeviceInterfaces(INVALID_HANDLE_VALUE, nullptr, &kUsbPrint, 0,
                                                   &deviceInterface));
}

// Bytes a detail record needs for a path: the offset plus the path's characters and terminator.
// With a 4-byte wchar_t, a 40-character path needs kPathOffset + 164.
DWORD DetailSizeOf(const std::wstring& path) {
  return static_cast<DWORD>(kPathOffset + (path.size() + 1) * sizeof(wchar_t));
}

Answer DetailSizeQuery(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVICE_INTERFACE_DATA deviceInterface = h.Interface(set, 0);
  DWORD size = 0;
  // A null detail with zero size is a size query: it fails with ERROR_INSUFFICIENT_BUFFER and
  // reports the size needed.
  const Answer answer = h.Bool(
      h.os().SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, nullptr, 0, &size, nullptr));
  EXPECT_EQ(size, DetailSizeOf(h.side().DevicePathOf(0)));
  return answer;
}

// The read into a buffer of the reported size, plus `extra` bytes (one short when negative).
Answer DetailRead(Harness& h, int extra) {
  const HDEVINFO set = h.Open();
  SP_DEVICE_INTERFACE_DATA deviceInterface = h.Interface(set, 1);
  // Rows pass extra 0, which must succeed, and -1, which must fail with ERROR_INSUFFICIENT_BUFFER.
  const DWORD size = DetailSizeOf(h.side().DevicePathOf(1)) + extra;
  // One element more than size needs, so the storage always covers size bytes even when extra is
  // negative. With a 16-byte max_align_t and size 100 that is 7 elements, 112 bytes; only the
  // stated size is short.
  std::vector<std::max_align_t> block(size / sizeof(std::max_align_t) + 1);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
  detail->cbSize = sizeof(*detail);
  SP_DEVINFO_DATA device = SizedRecord<SP_DEVINFO_DATA>();
  const Answer answer = h.Bool(h.os().SetupDiGetDeviceInterfaceDetailW(
      set, &deviceInterface, detail, size, nullptr, &device));
  // Checked only on success: the path must be the printer's, and the device record filled in must
  // name the interface's own device.
  if (answer.result) {
    EXPECT_EQ(std::wstring(detail->DevicePath), h.side().DevicePathOf(1));
    wchar_t id[512];
    EXPECT_TRUE(h.os().SetupDiGetDeviceInstanceIdW(set, &device, id, 512, nullptr));
    EXPECT_EQ(std::wstring(id), WideInstanceIdOf(kPrinters[1])) << "the interface's own device";
  }
  return answer;
}

Answer DetailRecordOfTheWrongSize(Harness& h, int delta) {
  const HDEVINFO set = h.Open();
  SP_DEVICE_INTERFACE_DATA deviceInterface = h.Interface(set, 0);
  std::vector<std::max_align_t> block(64);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
  // The buffer is large enough; only the cbSize stamped into the record is off, by the row's
  // delta.
  detail->cbSize = sizeof(*detail) + delta;
  // 512 bytes fits the 64-element block when max_align_t is at least 8 bytes.
  return h.Bool(h.os().SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, detail, 512, nullptr,
                                                        nullptr));
}

Answer DetailSizeQueryGivenASize(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVICE_INTERFACE_DATA deviceInterface = h.Interface(set, 0);
  DWORD size = 0;
  // A null detail but a non-zero size: the in-memory side rejects it as ERROR_INVALID_USER_BUFFER,
  // the Linux side treats it as a size query.
  return h.Bool(
      h.os().SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, nullptr, 8, &size, nullptr));
}

Answer DetailOfNoInterface(Harness& h, int) {
  const HDEVINFO set = h.Open();
  DWORD size = 0;
  // A null interface record must fail with ERROR_INVALID_PARAMETER on both sides, even though a
  // size pointer is given.
  return h.Bool(h.os().SetupDiGetDeviceInterfaceDetailW(set, nullptr, nullptr, 0, &size, nullptr));
}

Answer DetailOfAnInterfaceRecordOfTheWrongSize(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVICE_INTERFACE_DATA deviceInterface = h.Interface(set, 0);
  // Four bytes over, from a record that was just enumerated, so only its size is wrong.
  deviceInterface.cbSize += 4;
  DWORD size = 0;
  return h.Bool(
      h.os().SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, nullptr, 0, &size, nullptr));
}

Answer DetailIntoADeviceRecordOfTheWrongSize(Harness& h, int) {
  const HDEVINFO set = h.Open();
  SP_DEVICE_INTERFACE_DATA deviceInterface = h.Interface(set, 0);
  std::vector<std::max_align_t> block(64);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
  detail->cbSize = sizeof(*detail);
  SP_DEVINFO_DATA device = SizedRecord<SP_DEVINFO_DATA>();
  // The output device record is one byte over. The rows expect the in-memory side to reject it and
  // the Linux side to succeed.
  device.cbSize += 1;
  return h.Bool(h.os().SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, detail, 512, nullptr,
                                                        &device));
}

Answer DetailOfNoSet(Harness& h, int) {
  SP_DEVICE_INTERFACE_DATA deviceInterface = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  // The record is not left all zeroes; the row expects ERROR_INVALID_HANDLE from the set handle.
  deviceInterface.Reserved = 1;
  DWORD size = 0;
  return h.Bool(h.os().SetupDiGetDeviceInterfaceDetailW(INVALID_HANDLE_VALUE, &deviceInterface,
                                                        nullptr, 0, &size, nullptr));
}

Answer DestroyResetsTheLastError(Harness& h, int) {
  const HDEVINFO set = h.Open();
  // Expects exactly ERROR_SUCCESS as the last error, so a destroy that succeeded but left kPoison
  // would not match.
  return h.Bool(h.os().SetupDiDestroyDeviceInfoList(set));
}

Answer DestroyTwice(Harness& h, int) {
  const HDEVINFO set = h.Open();
  EXPECT_TRUE(h.os().SetupDiDestroyDeviceInfoList(set));
  // Second destroy of the same handle must fail with ERROR_INVALID_HANDLE; the Harness destroys it
  // once more at the end.
  return h.Bool(h.os().SetupDiDestroyDeviceInfoList(set));
}

// A set is a snapshot: a printer unplugged later stays in it, and is missing from the next.
Answer SetsAreDistinctSnapshots(Harness& h, int) {
  const HDEVINFO first = h.Open();
  // Unplugs the last printer between the two opens, so only the second set is missing it.
  h.side().Unplug(kCount - 1);
  const HDEVINFO second = h.Open();
  EXPECT_NE(first, second);
  SP_DEVINFO_DATA device = SizedRecord<SP_DEVINFO_DATA>();
  // The first set still has index kCount - 1; in the second that index is past the end.
  EXPECT_TRUE(h.os().SetupDiEnumDeviceInfo(first, kCount - 1, &device));
  return h.Bool(h.os().SetupDiEnumDeviceInfo(second, kCount - 1, &device));
}

// ---- Registry ----

Answer PortNumberOfAPresentPrinter(Harness& h, int printer) {
  HKEY key = nullptr;
  EXPECT_EQ(h.OpenKey(h.KeyOfPrinter(printer), key), Ok());
  DWORD number = 0;
  DWORD type = 0;
  // Four bytes, the size of a REG_DWORD; size must still read 4 after the call.
  DWORD size = sizeof(number);
  const Answer answer = h.Status(h.os().RegQueryValueExW(
      key, kPortNumberValue.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size));
  // The stored value is the printer's number, checked against kPrinters for the same index the key
  // came from.
  EXPECT_EQ(number, kPrinters[printer].number);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4U);
  return answer;
}

Answer ValueNamesWithoutCase(Harness& h, int) {
  HKEY key = nullptr;
  EXPECT_EQ(h.OpenKey(h.KeyOfPrinter(0), key), Ok());
  DWORD number = 0;
  DWORD size = sizeof(number);
  // Lower case and then upper case must both find the value; a null type pointer is allowed.
  EXPECT_EQ(h.os().RegQueryValueExW(key, L"port number", nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(&number), &size),
            Ok());
  return h.Status(h.os().RegQueryValueExW(key, L"PORT NUMBER", nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(&number), &size));
}

// which picks the kind of missing key: 0 an absent device's key, 1 a printer's key under another
// class text, 2 a key below a printer's key, anything else a key outside the device keys.
std::wstring OtherKey(Harness& h, int which) {
  switch (which) {
    case 0:
      return KeyOf(h.side().AbsentPath());
    case 1: {
      std::wstring key = h.KeyOfPrinter(0);
      // Needs kClassText to occur in the key; if find returned npos, replace would throw
      // std::out_of_range.
      return key.replace(key.find(kClassText), kClassText.size(),
                         L"{00000000-0000-0000-0000-000000000000}");
    }
    case 2:
      return h.KeyOfPrinter(0) + L"\\More";
    default:
      return L"SOFTWARE\\Other";
  }
}

Answer KeyThatIsNotThere(Harness& h, int which) {
  HKEY key = nullptr;
  return h.Status(h.OpenKey(OtherKey(h, which), key));
}

Answer KeyForWriting(Harness& h, int) {
  HKEY key = nullptr;
  // Opened through OpenKey, so a key the in-memory side grants here is closed by the Harness.
  return h.Status(h.OpenKey(h.KeyOfPrinter(0), key, kKeyWrite));
}

Answer KeyOfAnUnpluggedPrinter(Harness& h, int) {
  // The key path comes from the side's stored path, which survives Unplug, so the open asks for a
  // key that is gone.
  h.side().Unplug(0);
  HKEY key = nullptr;
  return h.Status(h.OpenKey(h.KeyOfPrinter(0), key));
}

Answer KeyIntoNothing(Harness& h, int) {
  // No place to put the key: both sides must answer ERROR_INVALID_PARAMETER. Nothing opens, so
  // nothing is recorded.
  return h.Status(h.os().RegOpenKeyExW(HKEY_LOCAL_MACHINE, h.KeyOfPrinter(0).c_str(), 0,
                                       KEY_QUERY_VALUE, nullptr));
}

Answer ValueIntoTooSmallABuffer(Harness& h, int) {
  HKEY key = nullptr;
  EXPECT_EQ(h.OpenKey(h.KeyOfPrinter(0), key), Ok());
  DWORD number = 0;
  DWORD type = 0;
  // Two bytes for a four-byte value: the call must give ERROR_MORE_DATA and set size to the 4
  // needed.
  DWORD size = 2;
  const Answer answer = h.Status(h.os().RegQueryValueExW(
      key, kPortNumberValue.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size));
  EXPECT_EQ(size, 4U);
  return answer;
}

Answer ValueSizeQuery(Harness& h, int) {
  HKEY key = nullptr;
  EXPECT_EQ(h.OpenKey(h.KeyOfPrinter(0), key), Ok());
  DWORD size = 0;
  const Answer answer = h.Status(
      h.os().RegQueryValueExW(key, kPortNumberValue.c_str(), nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(size, 4U);
  return answer;
}

Answer ValueThatIsNotThere(Harness& h, int) {
  HKEY key = nullptr;
  EXPECT_EQ(h.OpenKey(h.KeyOfPrinter(0), key), Ok());
  DWORD number = 0;
  DWORD size = sizeof(number);
  // A value name the key does not hold; ERROR_FILE_NOT_FOUND is expected.
  return h.Status(h.os().RegQueryValueExW(key, L"PortName", nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(&number), &size));
}

Answer ValueWithAReservedArgument(Harness& h, int) {
  HKEY key = nullptr;
  EXPECT_EQ(h.OpenKey(h.KeyOfPrinter(0), key), Ok());
  DWORD number = 0;
  DWORD size = sizeof(number);
  DWORD reserved = 0;
  // The reserved pointer must be null; passing one gives ERROR_INVALID_PARAMETER even with
  // everything else valid.
  return h.Status(h.os().RegQueryValueExW(key, kPortNumberValue.c_str(), &reserved, nullptr,
                                          reinterpret_cast<BYTE*>(&number), &size));
}

Answer KeyClosedTwice(Harness& h, int) {
  HKEY key = nullptr;
  // Opened directly rather than through OpenKey, so the Harness does not close it again and the
  // row's own closes are the only ones.
  EXPECT_EQ(
      h.os().RegOpenKeyExW(HKEY_LOCAL_MACHINE, h.KeyOfPrinter(0).c_str(), 0, KEY_QUERY_VALUE, &key),
      Ok());
  EXPECT_EQ(h.os().RegCloseKey(key), Ok());
  // The second close of the same handle must give ERROR_INVALID_HANDLE.
  return h.Status(h.os().RegCloseKey(key));
}

Answer ValueOfAClosedKey(Harness& h, int) {
  HKEY key = nullptr;
  EXPECT_EQ(
      h.os().RegOpenKeyExW(HKEY_LOCAL_MACHINE, h.KeyOfPrinter(0).c_str(), 0, KEY_QUERY_VALUE, &key),
      Ok());
  EXPECT_EQ(h.os().RegCloseKey(key), Ok());
  DWORD number = 0;
  DWORD size = sizeof(number);
  // The handle was closed just above, so the query must give ERROR_INVALID_HANDLE.
  return h.Status(h.os().RegQueryValueExW(key, kPortNumberValue.c_str(), nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(&number), &size));
}

// The comparison the path lookup takes port names through: the sign of lstrcmpiW's answer.
struct TextPair {
  const wchar_t* first;
  const wchar_t* second;
};
// Indexed by the TextOrder rows' arg, 0 to 5 in the order the rows list them.
const TextPair kTextPairs[] = {
    {L"USB001", L"usb001"}, {L"USB00", L"usb001"}, {L"usb010", L"USB001"},
    {nullptr, L""},         {L"", nullptr},        {nullptr, nullptr},
};

Answer TextOrder(Harness& h, int pair) {
  const TextPair& texts = kTextPairs[pair];
  // lstrcmpiW is not overridden by Poisoning, and its last error is not checked.
  const int order = h.os().lstrcmpiW(texts.first, texts.second);
  // Reduces any answer to its sign, so 5 becomes 1 and -32 becomes -1, since only the order is
  // compared.
  return {(order > 0) - (order < 0), kAnyError};
}

// Each row runs once per side; a row lists two different answers only where the sides are expected
// to differ.
const Row kRows[] = {
    {"DevicesInOrderThenNoMoreItems", DevicesInOrder, 0, Fails(ERROR_NO_MORE_ITEMS),
     Fails(ERROR_NO_MORE_ITEMS)},
    {"DeviceRecordFourShort", DeviceRecordOfTheWrongSize, -4, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"DeviceRecordOneShort", DeviceRecordOfTheWrongSize, -1, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"DeviceRecordOneOver", DeviceRecordOfTheWrongSize, 1, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"DeviceRecordFourOver", DeviceRecordOfTheWrongSize, 4, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"DeviceRecordMissing", DeviceRecordMissing, 0, Fails(ERROR_INVALID_PARAMETER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"DevicesOfNoSet", DevicesOfNoSet, 0, Fails(ERROR_INVALID_HANDLE), Fails(ERROR_INVALID_HANDLE)},
    {"InstanceIdNeedsRoomForItsNull", InstanceIdWithoutRoomForItsNull, 0,
     Fails(ERROR_INSUFFICIENT_BUFFER), Fails(ERROR_INSUFFICIENT_BUFFER)},
    {"InstanceIdSizeQuery", InstanceIdSizeQuery, 0, Fails(ERROR_INSUFFICIENT_BUFFER),
     Fails(ERROR_INSUFFICIENT_BUFFER)},
    {"InstanceIdOfNoRecord", InstanceIdOfNoRecord, 0, Fails(ERROR_INVALID_PARAMETER),
     Fails(ERROR_INVALID_PARAMETER)},
    {"InstanceIdOfARecordOfTheWrongSize", InstanceIdOfARecordOfTheWrongSize, 0,
     Fails(ERROR_INVALID_USER_BUFFER), Fails(ERROR_INVALID_USER_BUFFER)},
    {"InstanceIdOfAZeroedRecord", InstanceIdOfNoMember, 0, Fails(ERROR_INVALID_PARAMETER),
     Fails(ERROR_INVALID_PARAMETER)},
    {"InstanceIdOfARecordBeyondTheEnd", InstanceIdOfNoMember, 1, Fails(ERROR_INVALID_PARAMETER),
     Fails(ERROR_INVALID_PARAMETER)},
    {"InstanceIdOfADestroyedSet", InstanceIdOfAClosedSet, 0, Fails(ERROR_INVALID_HANDLE),
     Fails(ERROR_INVALID_HANDLE)},
    {"InterfacesOverTheSetThenNoMoreItems", InterfacesOverTheSet, 0, Fails(ERROR_NO_MORE_ITEMS),
     Fails(ERROR_NO_MORE_ITEMS)},
    {"InterfacesOfADeviceThenNoMoreItems", InterfacesOfADevice, 0, Fails(ERROR_NO_MORE_ITEMS),
     Fails(ERROR_NO_MORE_ITEMS)},
    {"InterfaceRecordFourShort", InterfaceRecordOfTheWrongSize, -4,
     Fails(ERROR_INVALID_USER_BUFFER), Fails(ERROR_INVALID_USER_BUFFER)},
    {"InterfaceRecordOneShort", InterfaceRecordOfTheWrongSize, -1, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"InterfaceRecordOneOver", InterfaceRecordOfTheWrongSize, 1, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"InterfaceRecordFourOver", InterfaceRecordOfTheWrongSize, 4, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"InterfaceRecordMissing", InterfaceRecordMissing, 0, Fails(ERROR_INVALID_PARAMETER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"InterfacesOfNoClass", InterfacesOfNoClass, 0, Fails(ERROR_INVALID_PARAMETER),
     Fails(ERROR_NO_MORE_ITEMS)},
    // The in-memory world's interfaces are of whichever class is asked for.
    {"InterfacesOfAnotherClass", InterfacesOfAnotherClass, 0, Succeeds(),
     Fails(ERROR_NO_MORE_ITEMS)},
    {"InterfacesOfADeviceRecordOfTheWrongSize", InterfacesOfADeviceRecordOfTheWrongSize, 0,
     Fails(ERROR_INVALID_USER_BUFFER), Fails(ERROR_INVALID_USER_BUFFER)},
    {"InterfacesOfNoSet", InterfacesOfNoSet, 0, Fails(ERROR_INVALID_HANDLE),
     Fails(ERROR_INVALID_HANDLE)},
    {"DetailSizeQueryReportsTheSize", DetailSizeQuery, 0, Fails(ERROR_INSUFFICIENT_BUFFER),
     Fails(ERROR_INSUFFICIENT_BUFFER)},
    {"DetailReadOfTheReportedSize", DetailRead, 0, Succeeds(), Succeeds()},
    {"DetailReadOneByteShort", DetailRead, -1, Fails(ERROR_INSUFFICIENT_BUFFER),
     Fails(ERROR_INSUFFICIENT_BUFFER)},
    {"DetailRecordFourShort", DetailRecordOfTheWrongSize, -4, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"DetailRecordOneShort", DetailRecordOfTheWrongSize, -1, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"DetailRecordOneOver", DetailRecordOfTheWrongSize, 1, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"DetailRecordFourOver", DetailRecordOfTheWrongSize, 4, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INVALID_USER_BUFFER)},
    {"DetailSizeQueryGivenASize", DetailSizeQueryGivenASize, 0, Fails(ERROR_INVALID_USER_BUFFER),
     Fails(ERROR_INSUFFICIENT_BUFFER)},
    {"DetailOfNoInterface", DetailOfNoInterface, 0, Fails(ERROR_INVALID_PARAMETER),
     Fails(ERROR_INVALID_PARAMETER)},
    {"DetailOfAnInterfaceRecordOfTheWrongSize", DetailOfAnInterfaceRecordOfTheWrongSize, 0,
     Fails(ERROR_INVALID_USER_BUFFER), Fails(ERROR_INVALID_USER_BUFFER)},
    // Sysfs leaves a device record of the wrong size alone and reads the path.
    {"DetailIntoADeviceRecordOfTheWrongSize", DetailIntoADeviceRecordOfTheWrongSize, 0,
     Fails(ERROR_INVALID_USER_BUFFER), Succeeds()},
    {"DetailOfNoSet", DetailOfNoSet, 0, Fails(ERROR_INVALID_HANDLE), Fails(ERROR_INVALID_HANDLE)},
    {"DestroyResetsTheLastError",
     DestroyResetsTheLastError,
     0,
     {TRUE, ERROR_SUCCESS},
     {TRUE, ERROR_SUCCESS}},
    {"DestroyedSetIsNoSet", DestroyTwice, 0, Fails(ERROR_INVALID_HANDLE),
     Fails(ERROR_INVALID_HANDLE)},
    {"SetsAreDistinctSnapshots", SetsAreDistinctSnapshots, 0, Fails(ERROR_NO_MORE_ITEMS),
     Fails(ERROR_NO_MORE_ITEMS)},
    {"PortNumberOfTheFirstPrinter", PortNumberOfAPresentPrinter, 0, Gives(ERROR_SUCCESS),
     Gives(ERROR_SUCCESS)},
    {"PortNumberOfTheSecondPrinter", PortNumberOfAPresentPrinter, 1, Gives(ERROR_SUCCESS),
     Gives(ERROR_SUCCESS)},
    {"ValueNamesWithoutCase", ValueNamesWithoutCase, 0, Gives(ERROR_SUCCESS), Gives(ERROR_SUCCESS)},
    {"KeyOfAnotherInterface", KeyThatIsNotThere, 0, Gives(ERROR_FILE_NOT_FOUND),
     Gives(ERROR_FILE_NOT_FOUND)},
    {"KeyOfAnotherClass", KeyThatIsNotThere, 1, Gives(ERROR_FILE_NOT_FOUND),
     Gives(ERROR_FILE_NOT_FOUND)},
    {"KeyBelowTheInterfaceKey", KeyThatIsNotThere, 2, Gives(ERROR_FILE_NOT_FOUND),
     Gives(ERROR_FILE_NOT_FOUND)},
    {"KeyElsewhere", KeyThatIsNotThere, 3, Gives(ERROR_FILE_NOT_FOUND),
     Gives(ERROR_FILE_NOT_FOUND)},
    // Only the Linux side checks the rights; the in-memory one records them for the lookups'
    // tests to check.
    {"KeyForWriting", KeyForWriting, 0, Gives(ERROR_SUCCESS), Gives(ERROR_ACCESS_DENIED)},
    {"KeyOfAnUnpluggedPrinter", KeyOfAnUnpluggedPrinter, 0, Gives(ERROR_FILE_NOT_FOUND),
     Gives(ERROR_FILE_NOT_FOUND)},
    {"KeyIntoNothing", KeyIntoNothing, 0, Gives(ERROR_INVALID_PARAMETER),
     Gives(ERROR_INVALID_PARAMETER)},
    {"ValueIntoTooSmallABuffer", ValueIntoTooSmallABuffer, 0, Gives(ERROR_MORE_DATA),
     Gives(ERROR_MORE_DATA)},
    {"ValueSizeQuery", ValueSizeQuery, 0, Gives(ERROR_SUCCESS), Gives(ERROR_SUCCESS)},
    {"ValueThatIsNotThere", ValueThatIsNotThere, 0, Gives(ERROR_FILE_NOT_FOUND),
     Gives(ERROR_FILE_NOT_FOUND)},
    {"ValueWithAReservedArgument", ValueWithAReservedArgument, 0, Gives(ERROR_INVALID_PARAMETER),
     Gives(ERROR_INVALID_PARAMETER)},
    {"KeyClosedTwice", KeyClosedTwice, 0, Gives(ERROR_INVALID_HANDLE), Gives(ERROR_INVALID_HANDLE)},
    {"ValueOfAClosedKey", ValueOfAClosedKey, 0, Gives(ERROR_INVALID_HANDLE),
     Gives(ERROR_INVALID_HANDLE)},
    {"TextsEqualWithoutCase", TextOrder, 0, {0, kAnyError}, {0, kAnyError}},
    {"TextsOrderByTheirFirstDifference", TextOrder, 1, {-1, kAnyError}, {-1, kAnyError}},
    {"TextsOrderWithoutCase", TextOrder, 2, {1, kAnyError}, {1, kAnyError}},
    // As Windows' and Wine's: a null text is not the empty one.
    {"NullTextBeforeTheEmptyOne", TextOrder, 3, {-1, kAnyError}, {-1, kAnyError}},
    {"EmptyTextAfterTheNullOne", TextOrder, 4, {1, kAnyError}, {1, kAnyError}},
    {"NullTextsEqual", TextOrder, 5, {0, kAnyError}, {0, kAnyError}},
};

// Runs one row on a freshly built side, comparing the row's answer with want.
template <typename SideType>
void RunRow(const Row& row, Answer want) {
  // A new side per run: Unplug and destroyed handles never leak into another row.
  SideType side;
  {
    // Scoped so the Harness's destructor releases its sets and keys before OpenObjects is counted.
    Harness h(side);
    EXPECT_EQ(row.call(h, row.arg), want);
  }
  // Any set or key the row opened outside the Harness's records, and did not release itself, makes
  // this fail.
  EXPECT_EQ(side.OpenObjects(), 0U) << "every set and key released";
}

// Parameterized by Row, so each row becomes its own test in both the InMemory and Sysfs cases.
class SetupConformance : public ::testing::TestWithParam<Row> {};

TEST_P(SetupConformance, InMemory) { RunRow<MemorySide>(GetParam(), GetParam().memory); }
TEST_P(SetupConformance, Sysfs) { RunRow<SysfsSide>(GetParam(), GetParam().sysfs); }

// The fourth argument is gtest's name generator, so each instance is named from its row.
INSTANTIATE_TEST_SUITE_P(Seam, SetupConformance, ::testing::ValuesIn(kRows),
                         discovery_test::ByName());

}  // namespace
