// The port lookup, on the in-memory platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/port_lookup.h"
#include "discovery_world.h"

namespace discovery_test {
namespace {

using discovery::FindPortName;
using platform::memory::SameGuid;
using platform::memory::SetupWorld;

// Tests FindPortName, which walks the device set by member index and reads each device's instance
// identifier. It compares the fields after the first "VID_" and "PID_" markers with the wanted
// vendor and product, and for the first device that matches takes its first interface. From there
// it reads the detail record, writes the path to the debugger and reads its port number. The
// result is "USBnnn" text in a buffer the lookup owns, or empty text. The first matching device
// ends the walk whether or not it yields a name, and at most 127 member indices are asked. Each
// test checks the calls made, the registry left unchanged and every resource released.
const std::wstring kPrinter = L"USB\\VID_0525&PID_A4A8\\0123456789";

// The product comes first and the vendor second; the swapped case in the wanted identifiers shows
// the order matters.
std::wstring Find(platform::Platform& os) { return FindPortName(os, L"A4A8", L"0525"); }

TEST(PortLookup, NoPrinterGivesEmptyText) {
  MemoryPlatform os;
  EXPECT_EQ(Find(os), L"");
  // With no devices, index 0 returns the end of the list, and the set is destroyed without any
  // allocation or key access.
  EXPECT_EQ(os.journal,
            (std::vector<std::wstring>{L"SetupDiGetClassDevsW", L"SetupDiDestroyDeviceInfoList"}));
  EXPECT_EQ(os.setup.deviceInfoIndices, std::vector<DWORD>{0});
  ExpectReadOnlyAndReleased(os);
}

TEST(PortLookup, DeviceSetThatCannotBeObtainedGivesEmptyTextAtOnce) {
  MemoryPlatform os;
  // The set's failure ends the lookup before any journaled call: nothing is enumerated, allocated
  // or destroyed.
  os.setup.classDevsError = ERROR_INVALID_PARAMETER;
  os.setup.AddPrinter(kPrinter, 1);
  EXPECT_EQ(Find(os), L"");
  EXPECT_TRUE(os.journal.empty());
  EXPECT_TRUE(os.setup.interfaceRequests.empty());
  ExpectReadOnlyAndReleased(os);
}

TEST(PortLookup, OnePrinter) {
  MemoryPlatform os;
  const std::wstring path = os.setup.AddPrinter(kPrinter, 1);
  ASSERT_EQ(path, L"\\\\?\\usb#vid_0525&pid_a4a8#0123456789" + kClassTail);

  EXPECT_EQ(Find(os), L"USB001");

  ASSERT_EQ(os.setup.classDevsRequests.size(), 1u);
  const auto& set = os.setup.classDevsRequests[0];
  ASSERT_TRUE(set.classGuid.has_value());
  EXPECT_TRUE(SameGuid(*set.classGuid, kUsbPrint));
  EXPECT_FALSE(set.enumeratorGiven);
  EXPECT_EQ(set.parent, nullptr);
  EXPECT_EQ(set.flags, 0x12u);
  ASSERT_EQ(os.setup.interfaceRequests.size(), 1u);
  // The interface request is filtered to the matched device and asks for its index 0 only.
  EXPECT_TRUE(os.setup.interfaceRequests[0].deviceFilter);
  EXPECT_EQ(os.setup.interfaceRequests[0].memberIndex, 0u);
  EXPECT_TRUE(SameGuid(*os.setup.interfaceRequests[0].interfaceClass, kUsbPrint));
  // The debugger gets the path before it is mangled, without a line end, before the key is read;
  // the detail record goes before the set.
  EXPECT_EQ(os.debugOutput, std::vector<std::wstring>{path});
  EXPECT_EQ(os.journal, (std::vector<std::wstring>{
                            L"SetupDiGetClassDevsW", L"HeapAlloc", L"OutputDebugStringW " + path,
                            L"RegOpenKeyExW " + KeyOf(path), L"RegCloseKey " + KeyOf(path),
                            L"HeapFree", L"SetupDiDestroyDeviceInfoList"}));
  ExpectReadOnlyAndReleased(os);
}

// Each call returns the same pointer. The second call, with no devices, overwrites the text with
// empty, so a caller still holding the first result sees it change.
TEST(PortLookup, ResultBufferIsTheLookupsOwnAndClearedOnEveryCall) {
  MemoryPlatform os;
  os.setup.AddPrinter(kPrinter, 9);
  const wchar_t* first = FindPortName(os, L"A4A8", L"0525");
  EXPECT_EQ(std::wstring(first), L"USB009");
  os.setup.devices.clear();
  const wchar_t* second = FindPortName(os, L"A4A8", L"0525");
  EXPECT_EQ(second, first);
  EXPECT_EQ(std::wstring(second), L"");
  ExpectReadOnlyAndReleased(os);
}

// ---- Identifiers in the instance identifier ----

struct IdCase {
  const char* name;
  std::wstring instanceId;
  bool matches;
};

const IdCase kIdCases[] = {
    {"plain", L"USB\\VID_0525&PID_A4A8\\0123", true},
    {"product_in_lower_case_hex", L"USB\\VID_0525&PID_a4a8\\0123", true},
    {"composite_device_interface", L"USB\\VID_0525&PID_A4A8&MI_00\\6&2A3B4C5D&0&0000", true},
    {"product_marker_first", L"USB\\PID_A4A8&VID_0525\\1", true},
    {"product_field_is_four_characters", L"USB\\VID_0525&PID_A4A89\\1", true},
    {"lower_case_marker_skipped_by_search", L"USB\\vid_1111&VID_0525&PID_A4A8", true},
    {"fields_at_the_very_end", L"VID_0525PID_A4A8", true},
    {"vendor_marker_in_lower_case", L"USB\\vid_0525&PID_A4A8\\1", false},
    {"product_marker_in_lower_case", L"USB\\VID_0525&pid_A4A8\\1", false},
    {"both_markers_in_lower_case", L"USB\\vid_0525&pid_a4a8\\1", false},
    {"first_vendor_marker_counts", L"USB\\VID_1111&PID_A4A8\\VID_0525", false},
    {"first_product_marker_counts", L"USB\\VID_0525&PID_1111&PID_A4A8", false},
    {"vendor_field_ends_sooner", L"USB\\PID_A4A8&VID_052", false},
    {"product_field_ends_sooner", L"USB\\VID_0525&PID_A4A", false},
    {"other_vendor", L"USB\\VID_0526&PID_A4A8\\1", false},
    {"other_product", L"USB\\VID_0525&PID_A4A9\\1", false},
    {"no_product_marker", L"USB\\VID_0525\\1", false},
    {"no_markers", L"ROOT\\PRINTER\\0000", false},
    {"empty", L"", false},
    {"markers_overlap", L"USB\\VID_PID_A4A8", false},
    {"letter_outside_a_to_z", L"USB\\VID_0525&PID_\u00C44A8", false},
};

class Identifiers : public testing::TestWithParam<IdCase> {};

// The markers "VID_" and "PID_" are found case-sensitively, in either order, and only their first
// occurrences count. The four characters after each are compared with the wanted text, ignoring
// case for A to Z only. "PID_A4A89" matches because only four characters are taken. "VID_052" at
// the end falls short, and in "VID_PID_A4A8" the vendor field is "PID_".
TEST_P(Identifiers, FieldsAfterTheCaseSensitiveMarkers) {
  MemoryPlatform os;
  const std::wstring path = os.setup.AddPrinter(GetParam().instanceId, 1);

  EXPECT_EQ(Find(os), GetParam().matches ? L"USB001" : L"");

  if (GetParam().matches) {
    EXPECT_EQ(os.debugOutput, std::vector<std::wstring>{path});
  } else {
    // A device that does not match is not looked into.
    EXPECT_TRUE(os.setup.interfaceRequests.empty());
    EXPECT_TRUE(os.debugOutput.empty());
    // A device that does not match leads the walk to index 1, which is the end of the list.
    EXPECT_EQ(os.setup.deviceInfoIndices, (std::vector<DWORD>{0, 1}));
  }
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(PortLookup, Identifiers, testing::ValuesIn(kIdCases), ByName());

struct WantedCase {
  const char* name;
  const wchar_t* product;
  const wchar_t* vendor;
  bool matches;
};

const WantedCase kWantedCases[] = {
    {"the_tools_own_pair", L"A4A8", L"0525", true}, {"lower_case", L"a4a8", L"0525", true},
    {"three_characters", L"A4A", L"0525", false},   {"five_characters", L"A4A80", L"0525", false},
    {"trailing_space", L"A4A8 ", L"0525", false},   {"empty_product", L"", L"0525", false},
    {"empty_vendor", L"A4A8", L"", false},          {"long_vendor", L"A4A8", L"05250", false},
    {"short_vendor", L"A4A8", L"525", false},       {"swapped", L"0525", L"A4A8", false},
    {"null_vendor", L"A4A8", nullptr, false},
};

class WantedIdentifiers : public testing::TestWithParam<WantedCase> {};

// The wanted texts must be exactly four characters each: "A4A" or "A4A80" for the product, and
// "525" or "05250" for the vendor, match nothing. A null vendor gives empty text.
TEST_P(WantedIdentifiers, WholeTextsAreCompared) {
  MemoryPlatform os;
  os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\1", 1);
  EXPECT_EQ(std::wstring(FindPortName(os, GetParam().product, GetParam().vendor)),
            GetParam().matches ? L"USB001" : L"");
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(PortLookup, WantedIdentifiers, testing::ValuesIn(kWantedCases), ByName());

// Ä against ä is not folded, so "ääb8" fails, but b against B is, so "ÄÄb8" matches the device's
// "ÄÄB8".
TEST(PortLookup, CaseIsIgnoredForTheLettersAToZOnly) {
  MemoryPlatform os;
  os.setup.AddPrinter(L"USB\\VID_0525&PID_\u00C4\u00C4B8\\1", 1);
  EXPECT_EQ(std::wstring(FindPortName(os, L"\u00E4\u00E4b8", L"0525")), L"");
  EXPECT_EQ(std::wstring(FindPortName(os, L"\u00C4\u00C4b8", L"0525")), L"USB001");
  ExpectReadOnlyAndReleased(os);
}

// ---- The 127-device limit ----

struct LimitCase {
  std::size_t matchAt;  // member index of the one matching device
  bool found;
};

class DeviceLimit : public testing::TestWithParam<LimitCase> {};

// 200 devices, with only the one at matchAt carrying the wanted product. The lookup asks indices 0
// to 126 at most, so a match at 126 is found and one at 127 or beyond is never reached.
TEST_P(DeviceLimit, MemberIndices0To126) {
  MemoryPlatform os;
  for (std::size_t i = 0; i < 200; ++i) {
    if (i == GetParam().matchAt) {
      os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\" + std::to_wstring(i), 3);
    } else {
      os.setup.AddPrinter(L"USB\\VID_0525&PID_0000\\" + std::to_wstring(i), 4);
    }
  }
  EXPECT_EQ(Find(os), GetParam().found ? L"USB003" : L"");
  // For example, a match at 1 means indices 0 and 1 are asked. With no match found, all 127
  // indices, 0 to 126, are asked.
  const std::size_t asked = GetParam().found ? GetParam().matchAt + 1 : 127;
  ASSERT_EQ(os.setup.deviceInfoIndices.size(), asked);
  EXPECT_EQ(os.setup.deviceInfoIndices.back(), asked - 1);
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(PortLookup, DeviceLimit,
                         testing::Values(LimitCase{0, true}, LimitCase{1, true},
                                         LimitCase{126, true}, LimitCase{127, false},
                                         LimitCase{128, false}, LimitCase{199, false}));

// ---- The first matching device ends the walk ----

struct FirstMatchCase {
  const char* name;
  void (*spoil)(MemoryPlatform& os, Device& first);  // makes the first match fail somehow
  bool readsKey;                                     // the first match's interface key is asked for
  int heapAllocs;                                    // detail records asked for
};

// The interface path AddPrinter gives the first matching device, used to reach its key.
const std::wstring kFirstPath = platform::DevicePathOf(L"USB\\VID_0525&PID_A4A8\\1");

const FirstMatchCase kFirstMatchCases[] = {
    {"without_port_number",
     [](MemoryPlatform& os, Device&) { os.setup.registry.erase(KeyOf(kFirstPath)); }, true, 1},
    {"port_number_too_large",
     [](MemoryPlatform& os, Device&) {
       os.setup.SetValue(KeyOf(kFirstPath), kPortNumberValue,
                         RegistryValue::Bytes(REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}));
     },
     true, 1},
    {"dot4_interface",
     [](MemoryPlatform& os, Device& first) {
       const std::wstring dot4 = L"\\\\?\\dot4#vid_0525&pid_a4a8#1" + kClassTail;
       first.interfaces[0].devicePath = dot4;
       SetPort(os, KeyOf(dot4), 1);
     },
     true, 1},
    {"without_interface",
     [](MemoryPlatform&, Device& first) { first.interfaces[0].linked = false; }, false, 0},
    {"interface_enumeration_fails",
     [](MemoryPlatform& os, Device&) { os.setup.interfaceErrors[0] = ERROR_GEN_FAILURE; }, false,
     0},
    {"size_query_fails_invalid_parameter",
     [](MemoryPlatform&, Device& first) {
       first.interfaces[0].sizeQueryError = ERROR_INVALID_PARAMETER;
     },
     false, 0},
    {"size_query_fails_no_more_items",
     [](MemoryPlatform&, Device& first) {
       first.interfaces[0].sizeQueryError = ERROR_NO_MORE_ITEMS;
     },
     false, 0},
    {"detail_read_fails",
     [](MemoryPlatform&, Device& first) {
       first.interfaces[0].detailReadError = ERROR_GEN_FAILURE;
     },
     false, 1},
    {"allocation_fails", [](MemoryPlatform& os, Device&) { os.failHeapAllocAt = 0; }, false, 1},
};

class FirstMatch : public testing::TestWithParam<FirstMatchCase> {};

// Device 1 is the first match and is spoiled somehow, while device 2 with port 2 would succeed.
// The walk still ends at index 1 with empty text and never asks for device 2's key. A key is
// opened only when the interface and its detail were obtained. A failed size query here ends
// before any allocation, while the path lookup's test expects one allocation in that case.
TEST_P(FirstMatch, LaterDevicesAreNotConsidered) {
  MemoryPlatform os;
  os.setup.AddPrinter(L"USB\\VID_0525&PID_1111\\0", 7);  // does not match
  os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\1", 1);  // the first match
  const std::wstring second = os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\2", 2);
  // devices[1] is spoiled in place, after AddPrinter has stored its interface and port.
  GetParam().spoil(os, os.setup.devices[1]);
  const auto registryBefore = os.setup.registry;

  EXPECT_EQ(Find(os), L"");

  EXPECT_EQ(os.setup.deviceInfoIndices, (std::vector<DWORD>{0, 1}));
  EXPECT_LE(os.setup.interfaceRequests.size(), 1u);
  for (const std::wstring& key : KeysRequested(os)) EXPECT_NE(key, KeyOf(second));
  EXPECT_EQ(os.setup.keyRequests.size(), GetParam().readsKey ? 1u : 0u);
  EXPECT_EQ(os.heapAllocCalls, GetParam().heapAllocs);
  EXPECT_EQ(os.setup.registry, registryBefore);
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(PortLookup, FirstMatch, testing::ValuesIn(kFirstMatchCases), ByName());

// The key of a dot4 interface is opened and closed, but no value is queried. The path still goes
// to the debugger before the key is opened.
TEST(PortLookup, Dot4InterfaceKeyIsOpenedThenReleasedWithoutReadingIt) {
  MemoryPlatform os;
  const std::wstring dot4 = L"\\\\?\\dot4#vid_0525&pid_a4a8#1" + kClassTail;
  AddInterfaceDevice(os, L"DOT4\\VID_0525&PID_A4A8\\1", dot4);
  SetPort(os, KeyOf(dot4), 1);
  EXPECT_EQ(Find(os), L"");
  EXPECT_EQ(os.debugOutput, std::vector<std::wstring>{dot4});
  EXPECT_EQ(KeysRequested(os), std::vector<std::wstring>{KeyOf(dot4)});
  EXPECT_EQ(os.setup.valueQueries, 0);
  ExpectReadOnlyAndReleased(os);
}

// A port stored only under the second interface is ignored. Once the first interface has one, it
// is found.
TEST(PortLookup, OnlyTheFirstInterfaceOfTheMatchedDeviceCounts) {
  MemoryPlatform os;
  Device device;
  device.instanceId = kPrinter;
  device.interfaces = {DeviceInterface{L"\\\\?\\first"}, DeviceInterface{L"\\\\?\\second"}};
  os.setup.devices.push_back(device);
  SetPort(os, KeyOf(L"\\\\?\\second"), 2);
  EXPECT_EQ(Find(os), L"");
  SetPort(os, KeyOf(L"\\\\?\\first"), 1);
  EXPECT_EQ(Find(os), L"USB001");
  ExpectReadOnlyAndReleased(os);
}

// A device whose identifier cannot be read, or is longer than 511 characters, does not count as
// the first match. The walk goes on, and the second device gives "USB002".
TEST(PortLookup, DeviceWhoseIdentifierCannotBeReadIsPassedOver) {
  struct Case {
    const char* name;
    void (*spoil)(Device&);
  };
  const Case cases[] = {
      {"read_fails", [](Device& d) { d.instanceIdError = ERROR_INVALID_PARAMETER; }},
      {"longer_than_511_characters", [](Device& d) { d.instanceId += std::wstring(600, L'A'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform os;
    os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\1", 1);
    os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\2", 2);
    c.spoil(os.setup.devices[0]);
    EXPECT_EQ(Find(os), L"USB002");
    ExpectReadOnlyAndReleased(os);
  }
}

// The non-matching devices, including one with no port number, are passed over without ending the
// walk; port 12 is formatted "USB012".
TEST(PortLookup, NonMatchingDevicesBeforeTheMatch) {
  MemoryPlatform os;
  os.setup.AddPrinter(L"USB\\VID_04B8&PID_0005\\1", 1);
  os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A7\\2");
  os.setup.AddPrinter(L"USB\\VID_0525&PID_A4A8\\3", 12);
  EXPECT_EQ(Find(os), L"USB012");
  ExpectReadOnlyAndReleased(os);
}

struct LongPathCase {
  std::size_t chars;
  bool keyOfCutName;  // the port number is stored under the cut name (else under the whole one)
  std::wstring result;
};

class PortLookupLongPath : public testing::TestWithParam<LongPathCase> {};

// Both the debug output and the key use the first 259 characters. At 259 characters the cut and
// whole names coincide, so the port is found either way. For 260 and 1000 characters it is found
// only when stored under the cut name.
TEST_P(PortLookupLongPath, DebugOutputAndKeyUseTheFirst259Characters) {
  MemoryPlatform os;
  const std::wstring path = LongPath(GetParam().chars);
  AddInterfaceDevice(os, kPrinter, path);
  SetPort(os, GetParam().keyOfCutName ? KeyOf(path) : SetupWorld::ParametersKeyOf(path), 5);

  EXPECT_EQ(Find(os), GetParam().result);
  EXPECT_EQ(os.debugOutput, std::vector<std::wstring>{Cut(path)});
  EXPECT_EQ(KeysRequested(os), std::vector<std::wstring>{KeyOf(path)});
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(
    PortLookup, PortLookupLongPath,
    testing::Values(LongPathCase{259, false, L"USB005"}, LongPathCase{259, true, L"USB005"},
                    LongPathCase{260, false, L""}, LongPathCase{260, true, L"USB005"},
                    LongPathCase{1000, false, L""}, LongPathCase{1000, true, L"USB005"}));

}  // namespace
}  // namespace discovery_test
