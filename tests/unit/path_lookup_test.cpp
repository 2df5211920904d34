// The path lookup, on the in-memory platform; and both lookups one after the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/path_lookup.h"
#include "discovery/port_lookup.h"
#include "discovery_world.h"

namespace discovery_test {
namespace {

using discovery::FindDevicePath;
using discovery::kMaxInterfaceIndices;
using platform::memory::SameGuid;

// Tests FindDevicePath, which takes a port name such as "USB001", walks the kUsbPrint device
// interfaces of the whole device set in index order, reads each interface's port number and copies
// the path of the first interface whose port name equals the wanted one, ignoring case, into the
// output. Find wraps the call and AddInterfaces builds worlds of one interface per device, each
// with its port number stored under its path's key. The cases cover name comparison, which
// enumeration errors end or continue the walk, the walk's cap, interfaces passed over,
// detail-record failures and long or empty paths. Most tests end by checking that the registry was
// only read and that every handle and allocation was released. The last test runs the port lookup
// and hands its result to the path lookup.
struct Outcome {
  bool found;
  std::wstring path;
};

// The output is filled with '?' before the call, so a test expecting L"" shows that the lookup
// wrote a terminator at the start even when it returns false. The outcome's path is read from the
// output up to its first null.
Outcome Find(platform::Platform& os, const wchar_t* portName) {
  wchar_t output[discovery::kDevicePathChars];
  std::fill(std::begin(output), std::end(output), L'?');  // cleared by the lookup
  const bool found = FindDevicePath(os, portName, output);
  return {found, output};
}

// A world of interfaces on one device each, in index order, with their port numbers.
struct Port {
  std::wstring path;
  DWORD number;
};

// Each port gets its own device, with instance identifiers ending 0, 1, 2 in list order, so device
// order is also interface index order. For example, {x, 2}, {y, 3} gives device ...\0 whose
// interface x has port 2 and device ...\1 whose interface y has port 3.
void AddInterfaces(MemoryPlatform& os, const std::vector<Port>& ports) {
  int n = 0;
  for (const Port& port : ports) {
    AddInterfaceDevice(os, L"USB\\VID_0525&PID_A4A8\\" + std::to_wstring(n++), port.path);
    SetPort(os, KeyOf(port.path), port.number);
  }
}

// With no device, the walk asks for index 0 only, gets the end of the list and gives false.
TEST(PathLookup, NoPrinterGivesFalseAndEmptyOutput) {
  MemoryPlatform os;
  const Outcome outcome = Find(os, L"USB001");
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.path, L"");
  EXPECT_EQ(InterfaceIndices(os), std::vector<DWORD>{0});
  ExpectReadOnlyAndReleased(os);
}

TEST(PathLookup, DeviceSetThatCannotBeObtainedGivesFalse) {
  MemoryPlatform os;
  os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\1", 1);
  // Making the device set fail must stop the lookup before anything else. There are no interface
  // requests and no journal entries, so nothing was allocated, opened or destroyed.
  os.setup.classDevsError = ERROR_NOT_ENOUGH_MEMORY;
  const Outcome outcome = Find(os, L"USB001");
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.path, L"");
  EXPECT_TRUE(os.setup.interfaceRequests.empty());
  EXPECT_TRUE(os.journal.empty());
  ExpectReadOnlyAndReleased(os);
}

TEST(PathLookup, OnePrinterGivesItsPathWithBackslashes) {
  MemoryPlatform memory;
  Recording os(memory);
  const std::wstring path = memory.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\1", 1);

  // os is the recording wrapper, so the port-name comparisons are captured; the world's state is
  // checked through memory.
  const Outcome outcome = Find(os, L"USB001");

  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.path, path);
  ASSERT_EQ(memory.setup.classDevsRequests.size(), 1u);
  EXPECT_TRUE(SameGuid(*memory.setup.classDevsRequests[0].classGuid, kUsbPrint));
  EXPECT_EQ(memory.setup.classDevsRequests[0].flags, 0x12u);
  EXPECT_FALSE(memory.setup.classDevsRequests[0].enumeratorGiven);
  EXPECT_EQ(memory.setup.classDevsRequests[0].parent, nullptr);
  ASSERT_EQ(memory.setup.interfaceRequests.size(), 1u);
  // No device filter: the path lookup enumerates interfaces across the whole set. The port
  // lookup's test, by contrast, expects a filter on the matched device.
  EXPECT_FALSE(memory.setup.interfaceRequests[0].deviceFilter);
  EXPECT_TRUE(SameGuid(*memory.setup.interfaceRequests[0].interfaceClass, kUsbPrint));
  // The port names are compared through the platform's lstrcmpiW.
  EXPECT_EQ(os.comparisons,
            (std::vector<std::pair<std::wstring, std::wstring>>{{L"USB001", L"USB001"}}));
  // Unlike the port lookup, which writes each path it reads to the debugger, the path lookup
  // writes nothing.
  EXPECT_TRUE(memory.debugOutput.empty());
  // One detail record and one key per interface visited, each released before the set is
  // destroyed, which is the reverse of the order they were obtained.
  EXPECT_EQ(memory.journal,
            (std::vector<std::wstring>{
                L"SetupDiGetClassDevsW", L"HeapAlloc", L"RegOpenKeyExW " + KeyOf(path),
                L"RegCloseKey " + KeyOf(path), L"HeapFree", L"SetupDiDestroyDeviceInfoList"}));
  ExpectReadOnlyAndReleased(memory);
}

// ---- Comparing port names ----

struct NameCase {
  const wchar_t* wanted;
  bool found;
};

class PortNameComparison : public testing::TestWithParam<NameCase> {};

// The stored number 1 is formatted as "USB001", and the wanted text must equal all of it ignoring
// case. So "usb001" matches, while "USB01", "USB1", "USB0001" and a trailing space do not, and
// neither does an empty name.
TEST_P(PortNameComparison, IgnoresCaseOfWholeNames) {
  MemoryPlatform os;
  const std::wstring path = os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\1", 1);
  const Outcome outcome = Find(os, GetParam().wanted);
  EXPECT_EQ(outcome.found, GetParam().found);
  EXPECT_EQ(outcome.path, GetParam().found ? path : L"");
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(PathLookup, PortNameComparison,
                         testing::Values(NameCase{L"USB001", true}, NameCase{L"usb001", true},
                                         NameCase{L"Usb001", true}, NameCase{L"USB01", false},
                                         NameCase{L"USB1", false}, NameCase{L"USB0001", false},
                                         NameCase{L"USB001 ", false}, NameCase{L"USB002", false},
                                         NameCase{L"", false}));

// ---- The index walk ----

struct WalkCase {
  const char* name;
  std::vector<std::pair<DWORD, DWORD>> errors;  // member index -> injected error
  std::wstring path;                            // the path given; empty: false
  // The member indices the lookup asked for, in order.
  std::vector<DWORD> indicesAsked;
};

// Interfaces x, y, z at indices 0, 1, 2 with ports 2, 3, 3; the lookup wants USB003.
const WalkCase kWalkCases[] = {
    {"first_match_ends_the_walk", {}, L"\\\\?\\usb#y", {0, 1}},
    {"no_more_items_ends_the_walk", {{1, ERROR_NO_MORE_ITEMS}}, L"", {0, 1}},
    {"other_error_goes_on", {{1, ERROR_GEN_FAILURE}}, L"\\\\?\\usb#z", {0, 1, 2}},
    {"insufficient_buffer_goes_on", {{1, ERROR_INSUFFICIENT_BUFFER}}, L"\\\\?\\usb#z", {0, 1, 2}},
    {"several_other_errors_go_on",
     {{0, ERROR_INVALID_PARAMETER}, {1, ERROR_INVALID_HANDLE}},
     L"\\\\?\\usb#z",
     {0, 1, 2}},
    {"other_errors_then_the_end",
     {{1, ERROR_GEN_FAILURE}, {2, ERROR_GEN_FAILURE}},
     L"",
     {0, 1, 2, 3}},
};

class InterfaceWalk : public testing::TestWithParam<WalkCase> {};

// The lookup wants USB003: x has port 2 and y has port 3. With no errors the walk stops at y after
// indices 0 and 1. ERROR_NO_MORE_ITEMS at 1 ends the walk with false even though z would match.
// Any other error at an index skips it, so the walk reaches z at 2. If 1 and 2 both fail, index 3
// is past the end and returns no more items, so four indices are asked.
TEST_P(InterfaceWalk, UntilNoMoreItemsSkippingOtherErrors) {
  MemoryPlatform os;
  AddInterfaces(os, {{L"\\\\?\\usb#x", 2}, {L"\\\\?\\usb#y", 3}, {L"\\\\?\\usb#z", 3}});
  // An injected error replaces the enumeration result for that member index only.
  for (const auto& [index, error] : GetParam().errors) os.setup.interfaceErrors[index] = error;

  const Outcome outcome = Find(os, L"USB003");

  EXPECT_EQ(outcome.found, !GetParam().path.empty());
  EXPECT_EQ(outcome.path, GetParam().path);
  EXPECT_EQ(InterfaceIndices(os), GetParam().indicesAsked);
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(PathLookup, InterfaceWalk, testing::ValuesIn(kWalkCases), ByName());

// Every index past the one interface returns a general failure instead of the end of the list, so
// only the cap stops the walk. That makes 4096 requests, and the last index is 4095. The one
// interface has port 2, so USB001 is never found.
TEST(PathLookup, WalkOfAServiceThatNeverEndsIsBounded) {
  MemoryPlatform os;
  AddInterfaces(os, {{L"\\\\?\\usb#a", 2}});
  os.setup.interfaceErrorPastEnd = ERROR_GEN_FAILURE;
  const Outcome outcome = Find(os, L"USB001");
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.path, L"");
  ASSERT_EQ(os.setup.interfaceRequests.size(), std::size_t{kMaxInterfaceIndices});
  EXPECT_EQ(kMaxInterfaceIndices, 4096u);
  EXPECT_EQ(os.setup.interfaceRequests.back().memberIndex, kMaxInterfaceIndices - 1);
  ExpectReadOnlyAndReleased(os);
}

// Interfaces of each device come in listed order and inactive ones are left out. The indices 0, 1,
// 2 therefore stand for a1, a3 and b1. a2 has port 1 but is never seen, so USB001 leads to b1 on
// the second device.
TEST(PathLookup, InterfacesAcrossDevicesInListedOrderInactiveOnesSkipped) {
  MemoryPlatform os;
  Device first;
  first.instanceId = L"USB\\VID_0525&PID_A4A8\\1";
  first.interfaces = {DeviceInterface{L"\\\\?\\a1"}, DeviceInterface{L"\\\\?\\a2", false},
                      DeviceInterface{L"\\\\?\\a3"}};
  Device second;
  second.instanceId = L"USB\\VID_0525&PID_A4A8\\2";
  second.interfaces = {DeviceInterface{L"\\\\?\\b1"}};
  os.setup.devices = {first, second};
  SetPort(os, KeyOf(L"\\\\?\\a1"), 2);
  SetPort(os, KeyOf(L"\\\\?\\a2"), 1);  // inactive: never enumerated
  SetPort(os, KeyOf(L"\\\\?\\a3"), 3);
  SetPort(os, KeyOf(L"\\\\?\\b1"), 1);

  EXPECT_EQ(Find(os, L"USB001").path, L"\\\\?\\b1");
  // Only the first Find is counted here: it stops at b1 without asking for index 3.
  EXPECT_EQ(InterfaceIndices(os), (std::vector<DWORD>{0, 1, 2}));
  EXPECT_EQ(Find(os, L"USB003").path, L"\\\\?\\a3");
  ExpectReadOnlyAndReleased(os);
}

// ---- Interfaces without a port name are passed over ----

struct SkipCase {
  const char* name;
  // Changes the registry under the first interface's key. Null means the first path carries the
  // dot4 mark instead.
  void (*spoil)(MemoryPlatform& os, const std::wstring& firstPath);
  // Whether the first interface's key is asked for: false only for the dot4 path, which the path
  // lookup excludes before opening its key.
  bool opensFirstKey;
};

const SkipCase kSkipCases[] = {
    {"dot4_interface", nullptr, false},
    {"key_missing",
     [](MemoryPlatform& os, const std::wstring& p) { os.setup.registry.erase(KeyOf(p)); }, true},
    {"value_missing",
     [](MemoryPlatform& os, const std::wstring& p) {
       os.setup.registry[KeyOf(p)].erase(kPortNumberValue);
     },
     true},
    {"value_too_large",
     [](MemoryPlatform& os, const std::wstring& p) {
       os.setup.SetValue(KeyOf(p), kPortNumberValue,
                         RegistryValue::Bytes(REG_BINARY, {1, 0, 0, 0, 0}));
     },
     true},
    {"other_port_number",
     [](MemoryPlatform& os, const std::wstring& p) { SetPort(os, KeyOf(p), 2); }, true},
};

class PassedOver : public testing::TestWithParam<SkipCase> {};

// Whatever spoils the first interface, the walk goes on to the second, whose port 1 matches. A
// missing key or value, a five-byte value that cannot be read, or port 2 ("USB002") all count as
// having no matching name.
TEST_P(PassedOver, TheNextIndexIsTried) {
  MemoryPlatform os;
  const std::wstring first = GetParam().spoil == nullptr
                                 ? L"\\\\?\\dot4#vid_0525&pid_a4a8#1" + kClassTail
                                 : L"\\\\?\\usb#vid_0525&pid_a4a8#1" + kClassTail;
  const std::wstring second = L"\\\\?\\usb#vid_0525&pid_a4a8#2" + kClassTail;
  AddInterfaces(os, {{first, 1}, {second, 1}});
  if (GetParam().spoil != nullptr) GetParam().spoil(os, first);
  // A copy of the registry shows that the lookup neither creates the missing key or value nor
  // changes any value.
  const auto registryBefore = os.setup.registry;

  const Outcome outcome = Find(os, L"USB001");

  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.path, second);
  const auto keys = KeysRequested(os);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), KeyOf(first)), GetParam().opensFirstKey ? 1 : 0);
  EXPECT_EQ(os.setup.registry, registryBefore);
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(PathLookup, PassedOver, testing::ValuesIn(kSkipCases), ByName());

// y and z both have port 1; the walk stops at y, index 1, and never asks for z.
TEST(PathLookup, DuplicatePortNumbersGiveTheFirstInIndexOrder) {
  MemoryPlatform os;
  AddInterfaces(os, {{L"\\\\?\\usb#x", 2}, {L"\\\\?\\usb#y", 1}, {L"\\\\?\\usb#z", 1}});
  const Outcome outcome = Find(os, L"usb001");
  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.path, L"\\\\?\\usb#y");
  EXPECT_EQ(InterfaceIndices(os), (std::vector<DWORD>{0, 1}));
  ExpectReadOnlyAndReleased(os);
}

// ---- The 10-character port-name buffer ----

struct LongNumberCase {
  DWORD number;
  const wchar_t* wanted;
  bool found;
};

class PortNameBuffer : public testing::TestWithParam<LongNumberCase> {};

// Names are formatted into a 10-character buffer, which leaves 9 characters before the terminator.
// 999999 gives "USB999999", 9 characters, whole. 1000000 gives "USB1000000", cut to "USB100000",
// so only the cut text matches. Numbers are formatted signed, so 2147483648 becomes
// "USB-2147483648", and "USB-12345" fits while "USB-123456" does not.
TEST_P(PortNameBuffer, KeepsNineCharacters) {
  MemoryPlatform os;
  AddInterfaces(os, {{L"\\\\?\\usb#p", GetParam().number}});
  EXPECT_EQ(Find(os, GetParam().wanted).found, GetParam().found);
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(
    PathLookup, PortNameBuffer,
    testing::Values(LongNumberCase{999999, L"USB999999", true},
                    LongNumberCase{1000000, L"USB1000000", false},
                    LongNumberCase{1234567, L"USB1234567", false},
                    LongNumberCase{2147483647u, L"USB2147483647", false},
                    LongNumberCase{static_cast<DWORD>(-12345), L"USB-12345", true},
                    LongNumberCase{static_cast<DWORD>(-123456), L"USB-123456", false},
                    LongNumberCase{2147483648u, L"USB-2147483648", false},
                    // The 10-character buffer cuts the name: it equals a shorter port's name.
                    LongNumberCase{1000000, L"USB100000", true}));

// ---- Failures of the detail record end the lookup ----

struct DetailCase {
  const char* name;
  void (*spoil)(MemoryPlatform& os);
  // How many detail records the lookup asked the heap for before giving up.
  int heapAllocs;
};

const DetailCase kDetailCases[] = {
    {"allocation_fails", [](MemoryPlatform& os) { os.failHeapAllocAt = 0; }, 1},
    {"later_allocation_fails", [](MemoryPlatform& os) { os.failHeapAllocAt = 1; }, 2},
    {"detail_read_fails",
     [](MemoryPlatform& os) {
       os.setup.devices[0].interfaces[0].detailReadError = ERROR_GEN_FAILURE;
     },
     1},
    // The size query's outcome is not tested: nothing reported, the record is allocated at its
    // fixed part and the read fails for want of room.
    {"size_query_fails",
     [](MemoryPlatform& os) {
       os.setup.devices[0].interfaces[0].sizeQueryError = ERROR_INVALID_PARAMETER;
     },
     1},
};

class DetailFailure : public testing::TestWithParam<DetailCase> {};

// Unlike enumeration errors, which skip an index, any failure to obtain the detail record ends the
// whole lookup with false. This holds even though b's port 1 would match, and heapAllocs of 1
// shows b was never reached in those cases.
TEST_P(DetailFailure, GivesFalseEvenWhenALaterInterfaceMatches) {
  MemoryPlatform os;
  AddInterfaces(os, {{L"\\\\?\\usb#a", 2}, {L"\\\\?\\usb#b", 1}});
  GetParam().spoil(os);
  const Outcome outcome = Find(os, L"USB001");
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.path, L"");
  EXPECT_EQ(os.heapAllocCalls, GetParam().heapAllocs);
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(PathLookup, DetailFailure, testing::ValuesIn(kDetailCases), ByName());

// ---- Long and empty device paths ----

TEST(PathLookup, OutputIsCutAt259Characters) {
  // Cut keeps the first 259 characters, so paths of 258 and 259 come through whole and longer ones
  // are truncated. The output is the path itself, backslashes kept, not its mangled key name.
  for (const std::size_t chars : {258u, 259u, 260u, 300u, 1000u}) {
    SCOPED_TRACE(chars);
    MemoryPlatform os;
    const std::wstring path = LongPath(chars, L'\\');
    AddInterfaces(os, {{path, 1}});
    const Outcome outcome = Find(os, L"USB001");
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(outcome.path, Cut(path));
    ExpectReadOnlyAndReleased(os);
  }
}

// The key of the empty path is asked for and holds port 1, yet the result is false: an empty
// device path is not accepted as a result.
TEST(PathLookup, EmptyDevicePathGivesFalse) {
  MemoryPlatform os;
  AddInterfaces(os, {{L"", 1}});
  const Outcome outcome = Find(os, L"USB001");
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.path, L"");
  EXPECT_EQ(KeysRequested(os), std::vector<std::wstring>{KeyPath(L"")});
  ExpectReadOnlyAndReleased(os);
}

// ---- Both lookups, as the Upgrade command runs them ----

TEST(Discovery, PortLookupThenPathLookupAmongSeveralPrinters) {
  // The world holds printer A with another vendor and product, dot4 device B with port 7, printer
  // C with port 7, and printer D with no port number. B, C and D all carry the wanted identifiers.
  MemoryPlatform os;
  os.setup.AddPrinter(L"USB\\VID_04B8&PID_0005\\A", 1);
  AddInterfaceDevice(os, L"DOT4\\VID_0525&PID_A4A8\\B",
                     L"\\\\?\\dot4#vid_0525&pid_a4a8#b" + kClassTail);
  SetPort(os, KeyOf(L"\\\\?\\dot4#vid_0525&pid_a4a8#b" + kClassTail), 7);
  const std::wstring printer = os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\C", 7);
  os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\D");  // without a port number
  const auto registryBefore = os.setup.registry;

  // The dot4 device comes first among the matching ones: the port lookup finds nothing.
  EXPECT_EQ(std::wstring(discovery::FindPortName(os, L"A4A8", L"0525")), L"");
  // Without it, the printer's port leads the path lookup past the dot4 interface to the printer.
  os.setup.devices.erase(os.setup.devices.begin() + 1);
  // With B removed, C is the first matching device, and its port 7 gives "USB007".
  const std::wstring port = discovery::FindPortName(os, L"A4A8", L"0525");
  EXPECT_EQ(port, L"USB007");
  // B goes back in front of the list, so the path walk meets B's dot4 interface, with port 7,
  // first. It must skip that interface, then A with port 1, before reaching C.
  os.setup.devices.insert(
      os.setup.devices.begin(),
      Device{L"DOT4\\VID_0525&PID_A4A8\\B",
             {DeviceInterface{L"\\\\?\\dot4#vid_0525&pid_a4a8#b" + kClassTail}}});
  const Outcome outcome = Find(os, port.c_str());
  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.path, printer);
  // None of the three lookups changed the registry.
  EXPECT_EQ(os.setup.registry, registryBefore);
  ExpectReadOnlyAndReleased(os);
}

}  // namespace
}  // namespace discovery_test
