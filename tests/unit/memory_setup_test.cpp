// The in-memory platform's device setup, registry, texts and heap behave as the platform's do, so
// that what the discovery tests prove holds on Windows too. What every side of the seam answers
// alike is in setup_conformance_test.cpp; here is what only this side has: several interfaces per
// device, injected failures, the heap block check, the journal, keys below open keys.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/memory_platform.h"
#include "discovery_world.h"

namespace {

using platform::memory::Device;
using platform::memory::DeviceInterface;
using platform::memory::MemoryPlatform;
using platform::memory::RegistryValue;
using platform::memory::SetupWorld;

using discovery_test::kClassTail;
using discovery_test::kClassText;
using discovery_test::KeyPath;
using discovery_test::kPortNumberValue;
using discovery_test::kUsbPrint;
using discovery_test::SizedRecord;
constexpr DWORD kInvalidData = 13;  // ERROR_INVALID_DATA, not among the seam's constants
// The bytes a detail record needs are this offset plus the path's characters and its null, each a
// wchar_t.
constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);

// The fixture lists three devices in order a, b, c. a's second interface is built with false, and
// enumeration skips it; c has no interfaces at all.
class MemorySetup : public testing::Test {
 protected:
  void SetUp() override {
    Device a;
    a.instanceId = L"USB\\VID_0525&PID_A4A8\\1";
    a.interfaces = {DeviceInterface{L"\\\\?\\a1"}, DeviceInterface{L"\\\\?\\a2", false},
                    DeviceInterface{L"\\\\?\\a3"}};
    Device b;
    b.instanceId = L"USB\\VID_0525&PID_A4A8\\2";
    b.interfaces = {DeviceInterface{L"\\\\?\\b1"}};
    Device c;
    c.instanceId = L"USB\\VID_0525&PID_A4A8\\3";
    os.setup.devices = {a, b, c};
  }

  // Opens a snapshot of present devices that expose the class's interfaces. Each test destroys
  // every set it opens.
  HDEVINFO Open() {
    return os.SetupDiGetClassDevsW(&kUsbPrint, nullptr, nullptr,
                                   DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  }
  std::wstring PathAt(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD index) {
    SP_DEVICE_INTERFACE_DATA i = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
    if (!os.SetupDiEnumDeviceInterfaces(set, device, &kUsbPrint, index, &i)) return L"<none>";
    // A vector of max_align_t gives a buffer aligned for the record. Its 64 elements are passed as
    // the buffer size in the detail call.
    std::vector<std::max_align_t> block(64);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
    // cbSize holds the record's fixed size, not the buffer's; the buffer size travels as a
    // separate argument.
    detail->cbSize = sizeof(*detail);
    if (!os.SetupDiGetDeviceInterfaceDetailW(set, &i, detail, 64 * sizeof(std::max_align_t),
                                             nullptr, nullptr)) {
      return L"<unreadable>";
    }
    return detail->DevicePath;
  }

  MemoryPlatform os;
};

// Whole-set indexes count linked interfaces across devices in listed order. a1 is 0, a3 is 1
// because a2 is skipped, and b1 is 2. Index 3 runs past the end with ERROR_NO_MORE_ITEMS.
TEST_F(MemorySetup, InterfacesOverTheWholeSetInListedOrderAndPerDevice) {
  const HDEVINFO set = Open();
  EXPECT_EQ(PathAt(set, nullptr, 0), L"\\\\?\\a1");
  EXPECT_EQ(PathAt(set, nullptr, 1), L"\\\\?\\a3");  // a2 is not linked
  EXPECT_EQ(PathAt(set, nullptr, 2), L"\\\\?\\b1");
  EXPECT_EQ(PathAt(set, nullptr, 3), L"<none>");
  EXPECT_EQ(os.GetLastError(), ERROR_NO_MORE_ITEMS);

  // With a device given, the index counts only that device's interfaces. Device 1 is b; device 2
  // is c, which has none.
  SP_DEVINFO_DATA d = SizedRecord<SP_DEVINFO_DATA>();
  ASSERT_TRUE(os.SetupDiEnumDeviceInfo(set, 1, &d));
  EXPECT_EQ(PathAt(set, &d, 0), L"\\\\?\\b1");
  EXPECT_EQ(PathAt(set, &d, 1), L"<none>");
  EXPECT_EQ(os.GetLastError(), ERROR_NO_MORE_ITEMS);
  ASSERT_TRUE(os.SetupDiEnumDeviceInfo(set, 2, &d));
  EXPECT_EQ(PathAt(set, &d, 0), L"<none>");  // a device without interface
  EXPECT_EQ(os.GetLastError(), ERROR_NO_MORE_ITEMS);
  os.SetupDiDestroyDeviceInfoList(set);
}

TEST_F(MemorySetup, DetailSizeQueryReportsTheSizeThenTheReadNeedsIt) {
  const HDEVINFO set = Open();
  SP_DEVICE_INTERFACE_DATA i = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  ASSERT_TRUE(os.SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrint, 0, &i));
  DWORD size = 0;
  // The size query without a buffer always fails: it sets ERROR_INSUFFICIENT_BUFFER and writes the
  // needed size. For "\\\\?\\a1" that is the offset plus 7 characters of 2 bytes.
  EXPECT_FALSE(os.SetupDiGetDeviceInterfaceDetailW(set, &i, nullptr, 0, &size, nullptr));
  EXPECT_EQ(os.GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  const DWORD needed =
      static_cast<DWORD>(kPathOffset + (std::wcslen(L"\\\\?\\a1") + 1) * sizeof(wchar_t));
  EXPECT_EQ(size, needed);

  // The record comes from the platform heap so the read can check the stated size against the
  // block's real size.
  auto* detail = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(os.HeapAlloc(size));
  detail->cbSize = sizeof(*detail);
  // One byte short is too small, and one byte over exceeds the heap block and is refused as
  // ERROR_INVALID_USER_BUFFER. Only the exact size succeeds.
  EXPECT_FALSE(os.SetupDiGetDeviceInterfaceDetailW(set, &i, detail, size - 1, nullptr, nullptr));
  EXPECT_EQ(os.GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_FALSE(os.SetupDiGetDeviceInterfaceDetailW(set, &i, detail, size + 1, nullptr, nullptr));
  EXPECT_EQ(os.GetLastError(), ERROR_INVALID_USER_BUFFER) << "a size beyond the heap block";
  EXPECT_TRUE(os.SetupDiGetDeviceInterfaceDetailW(set, &i, detail, size, nullptr, nullptr));
  EXPECT_EQ(std::wstring(detail->DevicePath), L"\\\\?\\a1");
  EXPECT_TRUE(os.HeapFree(detail));

  // A null buffer with a non-zero size is refused as an invalid user buffer.
  EXPECT_FALSE(os.SetupDiGetDeviceInterfaceDetailW(set, &i, nullptr, 8, &size, nullptr));
  EXPECT_EQ(os.GetLastError(), ERROR_INVALID_USER_BUFFER);
  os.SetupDiDestroyDeviceInfoList(set);
  EXPECT_TRUE(os.AllReleased());
}

TEST_F(MemorySetup, InjectedFailures) {
  // Failures are injected per device, per interface and per whole-set enumeration index, all
  // before the set is opened. interfaceErrorPastEnd replaces ERROR_NO_MORE_ITEMS past the last
  // interface.
  os.setup.devices[0].instanceIdError = kInvalidData;
  os.setup.devices[0].interfaces[0].sizeQueryError = ERROR_INVALID_PARAMETER;
  os.setup.devices[0].interfaces[2].detailReadError = ERROR_GEN_FAILURE;
  os.setup.interfaceErrors[2] = ERROR_NOT_ENOUGH_MEMORY;
  os.setup.interfaceErrorPastEnd = ERROR_GEN_FAILURE;
  const HDEVINFO set = Open();

  SP_DEVINFO_DATA d = SizedRecord<SP_DEVINFO_DATA>();
  ASSERT_TRUE(os.SetupDiEnumDeviceInfo(set, 0, &d));
  wchar_t id[512] = L"untouched";
  EXPECT_FALSE(os.SetupDiGetDeviceInstanceIdW(set, &d, id, 512, nullptr));
  EXPECT_EQ(os.GetLastError(), kInvalidData);
  // A failed instance id read leaves the caller's buffer untouched.
  EXPECT_EQ(std::wstring(id), L"untouched");

  SP_DEVICE_INTERFACE_DATA i = SizedRecord<SP_DEVICE_INTERFACE_DATA>();
  ASSERT_TRUE(os.SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrint, 0, &i));
  DWORD size = 0;
  EXPECT_FALSE(os.SetupDiGetDeviceInterfaceDetailW(set, &i, nullptr, 0, &size, nullptr));
  EXPECT_EQ(os.GetLastError(), ERROR_INVALID_PARAMETER);
  // The injected size-query error leaves the reported size at 0.
  EXPECT_EQ(size, 0u);
  // Whole-set index 1 is a's third interface because a2 is skipped, so its detailReadError shows
  // here. Index 2 fails at enumeration because interfaceErrors is keyed by that index.
  EXPECT_EQ(PathAt(set, nullptr, 1), L"<unreadable>");
  EXPECT_EQ(os.GetLastError(), ERROR_GEN_FAILURE);
  EXPECT_EQ(PathAt(set, nullptr, 2), L"<none>");
  EXPECT_EQ(os.GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(PathAt(set, nullptr, 3), L"<none>");
  EXPECT_EQ(os.GetLastError(), ERROR_GEN_FAILURE);
  os.SetupDiDestroyDeviceInfoList(set);

  // The error strikes at open, so Open returns INVALID_HANDLE_VALUE and there is no set to
  // destroy.
  os.setup.classDevsError = kInvalidData;
  EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(os.GetLastError(), kInvalidData);
  EXPECT_TRUE(os.AllReleased());
}

// Each open copies the devices present at that moment. Removing c after the first open leaves
// index 2 valid only in the first set.
TEST_F(MemorySetup, SetsAreDistinctSnapshotsAndDestroyedOnesAreRejected) {
  const HDEVINFO first = Open();
  os.setup.devices.pop_back();
  const HDEVINFO second = Open();
  EXPECT_NE(first, second);
  EXPECT_EQ(os.OpenDeviceSets(), 2u);
  SP_DEVINFO_DATA d = SizedRecord<SP_DEVINFO_DATA>();
  EXPECT_TRUE(os.SetupDiEnumDeviceInfo(first, 2, &d));
  EXPECT_FALSE(os.SetupDiEnumDeviceInfo(second, 2, &d));

  // A record of one set is no record of another's beyond its end.
  os.lastError = ERROR_GEN_FAILURE;
  EXPECT_TRUE(os.SetupDiDestroyDeviceInfoList(first));
  EXPECT_EQ(os.GetLastError(), ERROR_SUCCESS) << "Wine's destroy resets the last error";
  // d still names index 2 from the destroyed set. The second set has only two devices, so the
  // record is refused as an invalid parameter.
  EXPECT_FALSE(os.SetupDiGetDeviceInstanceIdW(second, &d, nullptr, 0, nullptr));
  EXPECT_EQ(os.GetLastError(), ERROR_INVALID_PARAMETER);
  // A destroyed set's handle is refused on reuse, just like INVALID_HANDLE_VALUE.
  EXPECT_FALSE(os.SetupDiDestroyDeviceInfoList(first));
  EXPECT_EQ(os.GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(os.SetupDiEnumDeviceInfo(INVALID_HANDLE_VALUE, 0, &d));
  EXPECT_EQ(os.GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(os.AllReleased());
  EXPECT_TRUE(os.SetupDiDestroyDeviceInfoList(second));
  EXPECT_TRUE(os.AllReleased());
  // Only opens and successful destroys are journaled, in call order. The refused second destroy of
  // first and the enumeration and instance id calls leave no entry.
  EXPECT_EQ(os.journal, (std::vector<std::wstring>{L"SetupDiGetClassDevsW", L"SetupDiGetClassDevsW",
                                                   L"SetupDiDestroyDeviceInfoList",
                                                   L"SetupDiDestroyDeviceInfoList"}));
}

// ---- Registry ----

TEST(MemoryRegistry, OpensExistingKeysOnlyWithoutCaseNeverCreates) {
  MemoryPlatform os;
  os.setup.SetValue(L"SYSTEM\\A\\B", kPortNumberValue, RegistryValue::Dword(1));
  const auto before = os.setup.registry;
  HKEY key = nullptr;
  EXPECT_EQ(os.RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\A\\C", 0, KEY_QUERY_VALUE, &key),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(os.RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\A\\B\\C", 0, KEY_QUERY_VALUE, &key),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  // Comparing the whole registry with its copy proves that a failed open creates no key.
  EXPECT_EQ(os.setup.registry, before);
  EXPECT_EQ(os.OpenKeys(), 0u);

  HKEY parent = nullptr;
  HKEY child = nullptr;
  // Ancestors of a seeded key exist: SYSTEM\\A opens although only SYSTEM\\A\\B was given a value.
  // Paths match without case, and each open returns a new handle distinct from HKEY_LOCAL_MACHINE,
  // counted by OpenKeys.
  ASSERT_EQ(os.RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"system\\a", 0, KEY_QUERY_VALUE, &parent), 0);
  ASSERT_EQ(os.RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\a\\b", 0, KEY_QUERY_VALUE, &child), 0);
  EXPECT_NE(parent, child);
  EXPECT_NE(parent, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(os.OpenKeys(), 2u);
  EXPECT_FALSE(os.AllReleased());

  DWORD number = 0;
  DWORD size = sizeof(number);
  DWORD type = 0;
  // A value set on SYSTEM\\A\\B is not visible through its parent key.
  EXPECT_EQ(os.RegQueryValueExW(parent, kPortNumberValue.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(&number), &size),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(os.RegQueryValueExW(child, L"PORT NUMBER", nullptr, &type,
                                reinterpret_cast<BYTE*>(&number), &size),
            0);
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(type, REG_DWORD);

  EXPECT_EQ(os.RegCloseKey(parent), 0);
  // A second close of the same handle fails with ERROR_INVALID_HANDLE, and so does any query
  // through it.
  EXPECT_EQ(os.RegCloseKey(parent), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(os.RegQueryValueExW(parent, kPortNumberValue.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(&number), &size),
            static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(os.RegCloseKey(child), 0);
  EXPECT_TRUE(os.AllReleased());
  EXPECT_EQ(os.setup.registry, before);
  // The journal records each open and close with the path as the caller wrote it, case included,
  // and no value queries.
  EXPECT_EQ(os.journal,
            (std::vector<std::wstring>{L"RegOpenKeyExW system\\a", L"RegOpenKeyExW SYSTEM\\a\\b",
                                       L"RegCloseKey system\\a", L"RegCloseKey SYSTEM\\a\\b"}));
}

TEST(MemoryRegistry, ValueReads) {
  MemoryPlatform os;
  os.setup.SetValue(L"K", L"Big", RegistryValue::Bytes(REG_BINARY, {1, 2, 3, 4, 5, 6}));
  HKEY key = nullptr;
  ASSERT_EQ(os.RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"K", 0, KEY_QUERY_VALUE, &key), 0);
  BYTE data[8] = {};
  DWORD size = 4;
  DWORD type = 0;
  // Offering 4 bytes for a 6-byte value fails with ERROR_MORE_DATA and sets size to 6. A null data
  // pointer asks for the size alone and succeeds.
  EXPECT_EQ(os.RegQueryValueExW(key, L"Big", nullptr, &type, data, &size),
            static_cast<LSTATUS>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 6u);
  size = 0;
  EXPECT_EQ(os.RegQueryValueExW(key, L"Big", nullptr, nullptr, nullptr, &size), 0);
  EXPECT_EQ(size, 6u);
  size = 8;
  EXPECT_EQ(os.RegQueryValueExW(key, L"Big", nullptr, &type, data, &size), 0);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(data[5], 6);
  DWORD reserved = 0;
  // A non-null reserved pointer is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(os.RegQueryValueExW(key, L"Big", &reserved, &type, data, &size),
            static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));
  os.RegCloseKey(key);
  EXPECT_TRUE(os.AllReleased());
}

// ---- Helpers that describe the world as Wine and the driver make it ----

TEST(MemoryWorld, PrinterAsWineRegistersIt) {
  MemoryPlatform os;
  // AddPrinter adds a device and returns its interface path. The path is the instance id in lower
  // case with backslashes turned into '#', "\\\\?\\" in front and kClassTail appended. The port
  // number 3 goes into that path's Parameters key.
  const std::wstring path = os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\Serial01", 3);
  EXPECT_EQ(path, L"\\\\?\\usb#vid_0525&pid_a4a8#serial01" + kClassTail);
  // The key name uses the path with its leading "\\\\?\\" written as "##?#".
  const std::wstring key = KeyPath(L"##?#usb#vid_0525&pid_a4a8#serial01" + kClassTail);
  EXPECT_EQ(SetupWorld::ParametersKeyOf(path), key);
  ASSERT_EQ(os.setup.registry.count(key), 1u);
  EXPECT_EQ(os.setup.registry[key][kPortNumberValue], RegistryValue::Dword(3));
  ASSERT_EQ(os.setup.devices.size(), 1u);
  EXPECT_EQ(os.setup.devices[0].instanceId, L"USB\\VID_0525&PID_A4A8\\Serial01");
  // Without a port number no key is written, so the registry still holds exactly one key.
  os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\2");
  EXPECT_EQ(os.setup.registry.size(), 1u) << "no port number, no key";
}

// The simulated printer under Wine names its device by the same rule.
TEST(MemoryWorld, DevicePathAsTheSimulatedPrinterMakesIt) {
  const std::string instanceId = "USB\\VID_0525&PID_A4A8\\Serial01";
  // Runs the simulated printer's script on the instance id and compares its output with
  // DevicePathOf. The id is ASCII, so widening each char gives the same text.
  const std::string command = "'" TAVI_SOURCE_DIR "/tools/printer.sh' path '" + instanceId + "'";
  FILE* script = popen(command.c_str(), "r");
  ASSERT_NE(script, nullptr);
  std::string printed;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, script) != nullptr) printed += buffer;
  // A non-zero exit status fails the test and shows what the script printed.
  ASSERT_EQ(pclose(script), 0) << printed;
  const std::wstring path =
      platform::DevicePathOf(std::wstring(instanceId.begin(), instanceId.end()));
  EXPECT_EQ(printed, std::string(path.begin(), path.end()) + "\n");
}

// ---- Texts, debugger output, heap ----

TEST(MemoryTexts, StringFromGUID2NeedsRoomFor39Characters) {
  MemoryPlatform os;
  wchar_t text[64];
  std::fill(std::begin(text), std::end(text), L'?');
  // 38 characters plus a null are needed. With room for 38 the call returns 0 and writes nothing;
  // with 39 it returns 39, counting the null.
  EXPECT_EQ(os.StringFromGUID2(kUsbPrint, text, 38), 0);
  EXPECT_EQ(text[0], L'?');
  EXPECT_EQ(os.StringFromGUID2(kUsbPrint, text, 39), 39);
  EXPECT_EQ(std::wstring(text), kClassText);
  const GUID small = {0xabc, 0xd, 0xe0f, {0, 1, 0xa, 0xbc, 0xde, 0xf0, 0x12, 0x34}};
  EXPECT_EQ(os.StringFromGUID2(small, text, 60), 39);
  // Groups are zero-padded and written in upper case within braces: 0xabc gives "00000ABC" and 0xd
  // gives "000D".
  EXPECT_EQ(std::wstring(text), L"{00000ABC-000D-0E0F-0001-0ABCDEF01234}");
}

TEST(MemoryTexts, LstrcmpiWOrdersWithoutCase) {
  MemoryPlatform os;
  EXPECT_EQ(os.lstrcmpiW(L"USB001", L"usb001"), 0);
  EXPECT_LT(os.lstrcmpiW(L"a", L"B"), 0);
  EXPECT_GT(os.lstrcmpiW(L"B", L"a"), 0);
  // A shorter string that is a prefix sorts first. A null string sorts before an empty one, and
  // two nulls compare equal.
  EXPECT_LT(os.lstrcmpiW(L"USB00", L"usb001"), 0);
  EXPECT_GT(os.lstrcmpiW(L"USB0010", L"usb001"), 0);
  EXPECT_LT(os.lstrcmpiW(nullptr, L""), 0);
  EXPECT_EQ(os.lstrcmpiW(nullptr, nullptr), 0);
}

TEST(MemoryTexts, DebuggerOutputIsRecorded) {
  MemoryPlatform os;
  os.OutputDebugStringW(L"\\\\?\\usb#1");
  // Each debugger string is kept in debugOutput and also journaled after the call's name.
  EXPECT_EQ(os.debugOutput, std::vector<std::wstring>{L"\\\\?\\usb#1"});
  EXPECT_EQ(os.journal, std::vector<std::wstring>{L"OutputDebugStringW \\\\?\\usb#1"});
}

TEST(MemoryHeap, CountsLiveBlocksAndFailsAtTheGivenCall) {
  MemoryPlatform os;
  // failHeapAllocAt names a zero-based call: call 0 succeeds, call 1 returns null and call 2
  // succeeds again. heapAllocCalls counts the failed call too; liveHeapBlocks counts only blocks
  // handed out.
  os.failHeapAllocAt = 1;
  void* first = os.HeapAlloc(10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(os.HeapAlloc(10), nullptr);
  // A zero-byte request still gets a distinct non-null block.
  void* third = os.HeapAlloc(0);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(first, third);
  EXPECT_EQ(os.heapAllocCalls, 3);
  EXPECT_EQ(os.liveHeapBlocks, 2);
  EXPECT_FALSE(os.AllReleased());
  SIZE_T bytes = 0;
  // HeapBlockSize reports a live block's requested size and fails once the block is freed; a
  // second free fails too.
  EXPECT_TRUE(os.HeapBlockSize(first, &bytes));
  EXPECT_EQ(bytes, 10u);
  std::memset(first, 0xAB, 10);
  EXPECT_TRUE(os.HeapFree(first));
  EXPECT_FALSE(os.HeapFree(first));
  EXPECT_FALSE(os.HeapBlockSize(first, &bytes));
  EXPECT_TRUE(os.HeapFree(third));
  EXPECT_EQ(os.liveHeapBlocks, 0);
  EXPECT_TRUE(os.AllReleased());
}

TEST(MemoryHeap, SeesABlockWrittenPastItsEnd) {
  // Each size gets one block written exactly to its end and one written a byte past it. Only the
  // second counts as an overrun, found when it is freed. Sizes run from 0 to a whole max_align_t,
  // so the extra byte is caught whether or not the size is a multiple of it.
  for (const SIZE_T bytes : {SIZE_T{0}, SIZE_T{1}, SIZE_T{6}, sizeof(std::max_align_t)}) {
    SCOPED_TRACE(bytes);
    MemoryPlatform os;
    auto* exact = static_cast<BYTE*>(os.HeapAlloc(bytes));
    auto* over = static_cast<BYTE*>(os.HeapAlloc(bytes));
    std::memset(exact, 0xAB, bytes);
    std::memset(over, 0xAB, bytes + 1);
    EXPECT_TRUE(os.HeapFree(exact));
    EXPECT_EQ(os.heapOverruns, 0);
    EXPECT_TRUE(os.HeapFree(over));
    EXPECT_EQ(os.heapOverruns, 1);
  }
}

}  // namespace
