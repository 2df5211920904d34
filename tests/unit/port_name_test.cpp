// The port name of an interface, on the in-memory platform.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "discovery/port_name.h"
#include "discovery_world.h"

namespace discovery_test {
namespace {

using discovery::Dot4Exclusion;
using discovery::PortNameOfInterface;

// Tests PortNameOfInterface, which turns a device interface path, cut at 259 characters, into a
// key name by replacing each backslash with '#'. It opens that key under the device classes
// read-only, reads a four-byte port number value and formats it signed as "USB%03d" into the
// caller's buffer. Dot4Exclusion decides whether a name containing "#dot4#" is rejected before the
// key is opened or after it. kBothOrders lets most cases run with each order. The tests check the
// exact key asked for, the formatted text, buffer limits, that the registry is left unchanged and
// that handles are released.
constexpr Dot4Exclusion kBothOrders[] = {Dot4Exclusion::BeforeOpeningKey,
                                         Dot4Exclusion::AfterOpeningKey};

struct Outcome {
  bool found;
  std::wstring name;
};

// Only the first character is preset, so an empty name on failure shows the function terminated
// the buffer at its start.
Outcome PortNameOf(platform::Platform& os, const std::wstring& path, Dot4Exclusion when) {
  wchar_t name[1024];
  name[0] = L'?';
  const bool found = PortNameOfInterface(os, path.c_str(), when, name);
  return {found, name};
}

// ---- Mangling and the key path ----

struct MangleCase {
  const char* name;
  std::wstring devicePath;
  std::wstring mangled;  // spelled out
};

const MangleCase kMangleCases[] = {
    {"device_namespace_prefix", L"\\\\?\\usb#vid_0525&pid_a4a8#5&1a2b3c&0&1" + kClassTail,
     L"##?#usb#vid_0525&pid_a4a8#5&1a2b3c&0&1" + kClassTail},
    {"every_backslash", L"\\\\?\\USB\\VID_0525&PID_A4A8\\5&1\\x",
     L"##?#USB#VID_0525&PID_A4A8#5&1#x"},
    {"case_and_other_characters_kept", L"\\\\?\\Usb/Vid:0525 .aB_#~\u00e9\u00c9{}",
     L"##?#Usb/Vid:0525 .aB_#~\u00e9\u00c9{}"},
    {"only_backslashes", L"\\\\\\", L"###"},
    {"no_backslash", L"plain", L"plain"},
    {"empty", L"", L""},
};

class Mangling : public testing::TestWithParam<MangleCase> {};

TEST_P(Mangling, KeyPathIsBuiltFromTheMangledPath) {
  for (const Dot4Exclusion when : kBothOrders) {
    MemoryPlatform os;
    SetPort(os, KeyPath(GetParam().mangled), 1);
    const auto registryBefore = os.setup.registry;

    const Outcome outcome = PortNameOf(os, GetParam().devicePath, when);

    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(outcome.name, L"USB001");
    ASSERT_EQ(os.setup.keyRequests.size(), 1u);
    EXPECT_EQ(os.setup.keyRequests[0].path, KeyPath(GetParam().mangled));
    EXPECT_EQ(os.setup.registry, registryBefore);
    ExpectReadOnlyAndReleased(os);
  }
}

INSTANTIATE_TEST_SUITE_P(PortName, Mangling, testing::ValuesIn(kMangleCases), ByName());

// Recording captures the capacity passed when the class identifier is rendered as text for the key
// path.
TEST(PortName, ClassTextIsRenderedWithCapacity60) {
  MemoryPlatform memory;
  Recording os(memory);
  SetPort(memory, KeyPath(L"x"), 3);
  EXPECT_EQ(PortNameOf(os, L"x", Dot4Exclusion::BeforeOpeningKey).name, L"USB003");
  EXPECT_EQ(os.guidCapacities, std::vector<int>{60});
}

// An upper-cased key name is still found, since registry key names are compared without case.
TEST(PortName, KeyPathsAreComparedByTheRegistryWithoutCase) {
  MemoryPlatform os;
  const std::wstring path = L"\\\\?\\usb#vid_0525&pid_a4a8#1";
  std::wstring key = KeyOf(path);
  for (wchar_t& c : key) c = static_cast<wchar_t>(std::towupper(c));
  SetPort(os, key, 4);
  EXPECT_EQ(PortNameOf(os, path, Dot4Exclusion::BeforeOpeningKey).name, L"USB004");
}

// ---- "#dot4#" ----

struct Dot4Case {
  const char* name;
  std::wstring devicePath;
  bool excluded;
};

const Dot4Case kDot4Cases[] = {
    {"mark_in_path", L"\\\\?\\usb#dot4#vid_0525", true},
    {"mark_made_of_backslashes", L"\\\\?\\usb\\dot4\\vid_0525", true},
    {"mark_right_after_prefix", L"\\\\?\\dot4#vid_0525&pid_a4a8#1&2" + kClassTail, true},
    {"mark_at_end", L"\\\\?\\usb#vid_0525#dot4#", true},
    {"mark_in_middle_of_word", L"\\\\?\\x#dot4#y", true},
    {"capital_letters", L"\\\\?\\usb#DOT4#vid_0525", false},
    {"mixed_case", L"\\\\?\\usb#Dot4#vid_0525", false},
    {"no_sign_after", L"\\\\?\\usb#dot4", false},
    {"no_sign_before", L"\\\\?\\usbdot4#x", false},
    {"other_text_between", L"\\\\?\\usb#dot44#x", false},
    {"mark_beyond_the_cut", LongPath(259) + L"#dot4#", false},
    {"mark_across_the_cut", LongPath(256) + L"#dot4#", false},
    {"mark_ending_at_the_cut", LongPath(253) + L"#dot4#", true},
};

class Dot4 : public testing::TestWithParam<Dot4Case> {};

// Excluded paths give false and an empty name and query no value. BeforeOpeningKey opens no key,
// while AfterOpeningKey opens exactly the one for the path. The mark is sought in the mangled
// name, lowercase only, within the 259 characters kept. So "\\dot4\\" is excluded, while "DOT4"
// and a mark that starts before the cut but ends after it are not.
TEST_P(Dot4, ExcludedInBothOrdersOnlyThePortLookupOpensTheKey) {
  for (const Dot4Exclusion when : kBothOrders) {
    SCOPED_TRACE(when == Dot4Exclusion::BeforeOpeningKey ? "before opening" : "after opening");
    MemoryPlatform os;
    SetPort(os, KeyOf(GetParam().devicePath), 5);

    const Outcome outcome = PortNameOf(os, GetParam().devicePath, when);

    if (GetParam().excluded) {
      EXPECT_FALSE(outcome.found);
      EXPECT_EQ(outcome.name, L"");
      EXPECT_EQ(os.setup.valueQueries, 0);
      if (when == Dot4Exclusion::BeforeOpeningKey) {
        EXPECT_TRUE(os.setup.keyRequests.empty());
      } else {
        EXPECT_EQ(KeysRequested(os), std::vector<std::wstring>{KeyOf(GetParam().devicePath)});
      }
    } else {
      EXPECT_TRUE(outcome.found);
      EXPECT_EQ(outcome.name, L"USB005");
    }
    ExpectReadOnlyAndReleased(os);
  }
}

INSTANTIATE_TEST_SUITE_P(PortName, Dot4, testing::ValuesIn(kDot4Cases), ByName());

// ---- "USB%03d" ----

struct FormatCase {
  DWORD stored;
  std::wstring name;
};

const FormatCase kFormatCases[] = {
    {0, L"USB000"},
    {1, L"USB001"},
    {7, L"USB007"},
    {12, L"USB012"},
    {99, L"USB099"},
    {100, L"USB100"},
    {999, L"USB999"},
    {1000, L"USB1000"},
    {1234, L"USB1234"},
    {2147483647u, L"USB2147483647"},
    {2147483648u, L"USB-2147483648"},
    {0xFFFFFFFFu, L"USB-01"},
    {static_cast<DWORD>(-9), L"USB-09"},
    {static_cast<DWORD>(-10), L"USB-10"},
    {static_cast<DWORD>(-99), L"USB-99"},
    {static_cast<DWORD>(-100), L"USB-100"},
    {static_cast<DWORD>(-12345), L"USB-12345"},
};

class PortNameFormat : public testing::TestWithParam<FormatCase> {};

// The four bytes are read as a signed number, and %03d counts the sign in its width. 0xFFFFFFFF is
// -1, giving "USB-01", and 2147483648 is -2147483648.
TEST_P(PortNameFormat, SignedAtLeastThreeCharacters) {
  MemoryPlatform os;
  SetPort(os, KeyOf(L"p"), GetParam().stored);
  const Outcome outcome = PortNameOf(os, L"p", Dot4Exclusion::AfterOpeningKey);
  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.name, GetParam().name);
  ExpectReadOnlyAndReleased(os);
}

INSTANTIATE_TEST_SUITE_P(PortName, PortNameFormat, testing::ValuesIn(kFormatCases));

struct CapacityCase {
  std::size_t capacity;
  DWORD stored;
  std::wstring name;
};

const CapacityCase kCapacityCases[] = {
    {10, 999999, L"USB999999"},
    {10, 1000000, L"USB100000"},
    {10, 2147483648u, L"USB-21474"},
    {7, 1234, L"USB123"},
    {4, 1, L"USB"},
    {2, 1, L"U"},
    {1, 1, L""},
};

// The capacity counts the terminator. A capacity of 10 keeps 9 characters, 4 keeps "USB" and 1
// leaves only the terminator. The true result shows the name counts as found even when cut. Four
// extra '?' guard characters catch any write at or beyond the capacity.
TEST(PortName, PortNameFormatStopsAtTheBufferAndTerminates) {
  for (const CapacityCase& c : kCapacityCases) {
    SCOPED_TRACE(c.capacity);
    MemoryPlatform os;
    SetPort(os, KeyOf(L"p"), c.stored);
    std::vector<wchar_t> buffer(c.capacity + 4, L'?');
    EXPECT_TRUE(
        PortNameOfInterface(os, L"p", Dot4Exclusion::BeforeOpeningKey, buffer.data(), c.capacity));
    EXPECT_EQ(std::wstring(buffer.data()), c.name);
    EXPECT_EQ(buffer[c.capacity], L'?') << "wrote past the buffer";
  }
}

// ---- The value and the key ----

struct ValueCase {
  const char* name;
  bool keyPresent;
  std::wstring valueName;
  RegistryValue value;
  bool found;
  std::wstring portName;
};

const ValueCase kValueCases[] = {
    {"dword", true, kPortNumberValue, RegistryValue::Dword(3), true, L"USB003"},
    {"value_name_in_other_case", true, L"port number", RegistryValue::Dword(3), true, L"USB003"},
    {"binary_four_bytes", true, kPortNumberValue, RegistryValue::Bytes(REG_BINARY, {1, 2, 0, 0}),
     true, L"USB513"},
    {"string_type_four_bytes", true, kPortNumberValue, RegistryValue::Bytes(REG_SZ, {'7', 0, 0, 0}),
     true, L"USB055"},
    {"two_bytes_rest_stays_zero", true, kPortNumberValue,
     RegistryValue::Bytes(REG_BINARY, {0x10, 0x00}), true, L"USB016"},
    {"no_bytes_number_stays_zero", true, kPortNumberValue, RegistryValue::Bytes(REG_BINARY, {}),
     true, L"USB000"},
    {"five_bytes_cannot_be_read", true, kPortNumberValue,
     RegistryValue::Bytes(REG_BINARY, {1, 0, 0, 0, 0}), false, L""},
    {"qword_cannot_be_read", true, kPortNumberValue,
     RegistryValue::Bytes(REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}), false, L""},
    {"other_value_only", true, L"PortNumber", RegistryValue::Dword(3), false, L""},
    {"key_missing", false, kPortNumberValue, RegistryValue::Dword(3), false, L""},
};

class PortNumberValue : public testing::TestWithParam<ValueCase> {};

// Any value type is accepted if it fits in four bytes, read little-endian into a number that
// starts at zero. {1,2,0,0} gives 1 + 2*256 = 513, and '7' is 0x37, which gives 55. Two bytes give
// 16 with the rest zero, and no bytes give 0. Five or eight bytes cannot be read and give false.
// The value name is matched ignoring case, but a differently spelled name is not found.
TEST_P(PortNumberValue, ReadAsAFourByteNumber) {
  for (const Dot4Exclusion when : kBothOrders) {
    MemoryPlatform os;
    const std::wstring path = L"\\\\?\\usb#vid_0525&pid_a4a8#7";
    if (GetParam().keyPresent) {
      os.setup.SetValue(KeyOf(path), GetParam().valueName, GetParam().value);
    } else {
      // The value goes under another path, so the interface's own key is absent.
      os.setup.SetValue(KeyOf(L"\\\\?\\other"), kPortNumberValue, GetParam().value);
    }
    const auto registryBefore = os.setup.registry;

    const Outcome outcome = PortNameOf(os, path, when);

    EXPECT_EQ(outcome.found, GetParam().found);
    EXPECT_EQ(outcome.name, GetParam().portName);
    EXPECT_EQ(os.setup.registry, registryBefore) << "the lookup changed the registry";
    ExpectReadOnlyAndReleased(os);
  }
}

INSTANTIATE_TEST_SUITE_P(PortName, PortNumberValue, testing::ValuesIn(kValueCases), ByName());

TEST(PortName, MissingKeyIsNotCreated) {
  MemoryPlatform os;
  // Only the key's parent exists, as when the driver has not written "Device Parameters".
  os.setup.SetValue(kDeviceClassesKey + L"\\" + kClassText + L"\\##?#usb#1\\#", L"SymbolicLink",
                    RegistryValue::Bytes(REG_SZ, {0, 0}));
  const auto registryBefore = os.setup.registry;

  // Only the parent key exists. The function asks for the full key path once, gets false, and
  // leaves the registry as it was rather than creating the key.
  EXPECT_FALSE(PortNameOf(os, L"\\\\?\\usb#1", Dot4Exclusion::AfterOpeningKey).found);

  EXPECT_EQ(KeysRequested(os), std::vector<std::wstring>{KeyPath(L"##?#usb#1")});
  EXPECT_EQ(os.setup.registry, registryBefore);
  ExpectReadOnlyAndReleased(os);
}

// ---- Long device paths ----

struct LengthCase {
  const char* name;
  std::size_t pathChars;
  std::size_t keyNameChars;  // the length of the (mangled) name under which the port is stored
  bool found;
};

const LengthCase kLengthCases[] = {
    {"path_258_whole", 258, 258, true},
    {"path_259_whole", 259, 259, true},
    {"path_259_not_cut_further", 259, 258, false},
    {"path_260_key_of_whole_path", 260, 260, false},
    {"path_260_key_of_cut_path", 260, 259, true},
    {"path_400_key_of_whole_path", 400, 400, false},
    {"path_400_key_of_cut_path", 400, 259, true},
};

class LongDevicePath : public testing::TestWithParam<LengthCase> {};

// The path is cut to 259 characters before mangling. A port stored under 258 characters is not
// found, and for longer paths only the key of the cut name holds it. The key path's length grows
// with the path up to 259 characters and then stays fixed: a 400-character path gives 68 + 38 +
// 259 = 365.
TEST_P(LongDevicePath, CutAt259Characters) {
  const std::wstring path = LongPath(GetParam().pathChars);
  for (const Dot4Exclusion when : kBothOrders) {
    MemoryPlatform os;
    SetPort(os, KeyPath(Mangle(path.substr(0, GetParam().keyNameChars))), 42);

    const Outcome outcome = PortNameOf(os, path, when);

    EXPECT_EQ(outcome.found, GetParam().found);
    EXPECT_EQ(outcome.name, GetParam().found ? L"USB042" : L"");
    ASSERT_EQ(os.setup.keyRequests.size(), 1u);
    EXPECT_EQ(os.setup.keyRequests[0].path, KeyPath(Mangle(Cut(path))));
    EXPECT_EQ(os.setup.keyRequests[0].path.size(),
              68u + 38u + std::min<std::size_t>(259, path.size()));
    ExpectReadOnlyAndReleased(os);
  }
}

INSTANTIATE_TEST_SUITE_P(PortName, LongDevicePath, testing::ValuesIn(kLengthCases), ByName());

}  // namespace
}  // namespace discovery_test
