// The console program's arrivals: its registration for the printers' notices, what a notice
// says, and plugs told apart by instance id and arrival.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "discovery_world.h"
#include "windows/device_notice.h"
#include "windows/plug_arrivals.h"

namespace {

using discovery_test::kUsbPrint;
using platform::memory::MemoryPlatform;
using wincli::DeviceChange;
using wincli::InterfaceNotification;
using wincli::ListedInterface;
using wincli::PlugArrivals;
using wincli::ReadDeviceChange;

// The address of a function-local static serves as a window handle value that is non-null and the
// same on every call.
HWND AWindow() {
  static int window;
  return reinterpret_cast<HWND>(&window);
}

bool SameGuid(const GUID& left, const GUID& right) {
  // GUIDs are compared byte by byte.
  return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}

TEST(InterfaceNotification, RegistersTheWindowForThePrinterClassUntilItGoes) {
  MemoryPlatform os;
  {
    const InterfaceNotification notification(os, AWindow());
    EXPECT_TRUE(notification.Held());
    ASSERT_EQ(os.deviceNotifications.size(), 1u);
    EXPECT_TRUE(SameGuid(os.deviceNotifications.begin()->second, kUsbPrint));
  }
  EXPECT_TRUE(os.AllReleased());
  EXPECT_EQ(os.journal, (std::vector<std::wstring>{L"RegisterDeviceNotificationW",
                                                   L"UnregisterDeviceNotification"}));
}

TEST(InterfaceNotification, ARefusalHoldsNothingAndSaysWhy) {
  MemoryPlatform os;
  os.failDeviceNotification = ERROR_NOT_ENOUGH_MEMORY;
  {
    const InterfaceNotification notification(os, AWindow());
    EXPECT_FALSE(notification.Held());
    EXPECT_EQ(notification.Error(), ERROR_NOT_ENOUGH_MEMORY);
  }
  EXPECT_TRUE(os.AllReleased());
  // A failed registration leaves nothing to unregister, so the journal holds only the failure.
  EXPECT_EQ(os.journal, std::vector<std::wstring>{L"RegisterDeviceNotificationW failed"});
}

// A notice's record as the system lays it out: the name runs on past the record's fixed part.
struct Notice {
  explicit Notice(const std::wstring& name, const GUID& guid = kUsbPrint,
                  DWORD type = DBT_DEVTYP_DEVICEINTERFACE) {
    // The size is the record's fixed part up to dbcc_name, plus the name and its null in bytes.
    // dbcc_size is set to exactly this.
    const std::size_t size =
        offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * sizeof(wchar_t);
    // The storage is DWORDs so the record is suitably aligned. Dividing by 4 and adding one always
    // rounds up, so the buffer covers size bytes.
    bytes.resize(size / sizeof(DWORD) + 1);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    record->dbcc_size = static_cast<DWORD>(size);
    record->dbcc_devicetype = type;
    record->dbcc_classguid = guid;
    std::memcpy(record->dbcc_name, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  }
  // The address of the record, passed as the LPARAM of a device-change message.
  LPARAM data() { return reinterpret_cast<LPARAM>(bytes.data()); }
  DEV_BROADCAST_DEVICEINTERFACE_W& record() {
    return *reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
  }
  std::vector<DWORD> bytes;
};

const std::wstring kPath = L"\\\\?\\USB#VID_0525&PID_A4A8#SN1" + discovery_test::kClassTail;

TEST(DeviceChange, ArrivalAndRemovalOfAPrinterInterfaceWithItsPath) {
  Notice notice(kPath);
  const DeviceChange arrival = ReadDeviceChange(DBT_DEVICEARRIVAL, notice.data());
  EXPECT_EQ(arrival.kind, DeviceChange::Kind::kArrival);
  EXPECT_EQ(arrival.devicePath, kPath);
  const DeviceChange removal = ReadDeviceChange(DBT_DEVICEREMOVECOMPLETE, notice.data());
  EXPECT_EQ(removal.kind, DeviceChange::Kind::kRemoval);
  EXPECT_EQ(removal.devicePath, kPath);
}

TEST(DeviceChange, NothingForOtherEventsKindsClassesOrShortRecords) {
  constexpr WPARAM kDevNodesChanged = 0x0007;
  constexpr WPARAM kQueryRemove = 0x8001;
  constexpr DWORD kVolume = 0x2;
  constexpr GUID kOtherClass = {
      0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
  Notice printer(kPath);
  EXPECT_EQ(ReadDeviceChange(kDevNodesChanged, 0).kind, DeviceChange::Kind::kNone);
  EXPECT_EQ(ReadDeviceChange(kQueryRemove, printer.data()).kind, DeviceChange::Kind::kNone);
  EXPECT_EQ(ReadDeviceChange(DBT_DEVICEARRIVAL, 0).kind, DeviceChange::Kind::kNone);
  Notice volume(kPath, kUsbPrint, kVolume);
  EXPECT_EQ(ReadDeviceChange(DBT_DEVICEARRIVAL, volume.data()).kind, DeviceChange::Kind::kNone);
  Notice other(kPath, kOtherClass);
  EXPECT_EQ(ReadDeviceChange(DBT_DEVICEARRIVAL, other.data()).kind, DeviceChange::Kind::kNone);
  Notice shorter(kPath);
  // One byte short of where the name begins, so the record has no room for a name at all.
  shorter.record().dbcc_size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) - 1;
  EXPECT_EQ(ReadDeviceChange(DBT_DEVICEARRIVAL, shorter.data()).kind, DeviceChange::Kind::kNone);
}

TEST(DeviceChange, ANameWithoutItsNullEndsAtTheRecordsEnd) {
  Notice notice(kPath);
  // The name is read no further than dbcc_size allows. Cutting three characters removes the null
  // and leaves room for only kPath minus its last two characters.
  notice.record().dbcc_size -= 3 * sizeof(wchar_t);  // the null and the last two characters
  EXPECT_EQ(ReadDeviceChange(DBT_DEVICEARRIVAL, notice.data()).devicePath,
            kPath.substr(0, kPath.size() - 2));
}

// One listing or notice after another, and the plugs the last listing gives.
struct Step {
  std::vector<ListedInterface> listed;  // a listing, when `gone` is empty
  std::wstring gone;                    // a removal notice for this path
};

struct PlugCase {
  const char* name;
  std::vector<Step> steps;
  // For each listing, which plugs are the first listing's: the index into it, or -1 for new.
  std::vector<std::vector<int>> sameAsFirst;
};

const ListedInterface kOne = {L"USB\\VID_0525&PID_A4A8\\SN1", kPath};
// kTwo's path is written in lower case.
const ListedInterface kTwo = {L"USB\\VID_0525&PID_A4A8\\SN2",
                              L"\\\\?\\usb#vid_0525&pid_a4a8#sn2" + discovery_test::kClassTail};

class PlugArrivalsTest : public ::testing::TestWithParam<PlugCase> {};

// Each listing returns one plug per listed interface, in order. The plugs from the first listing
// are kept for comparison. A row entry of 0 or more must equal that first-listing plug. An entry
// of -1 must differ from every plug returned by an earlier listing. Removal steps are not
// listings, so sameAsFirst has one row per listing.
TEST_P(PlugArrivalsTest, TellsPlugsApart) {
  const PlugCase& test = GetParam();
  PlugArrivals arrivals;
  std::vector<std::string> first;
  std::vector<std::string> everyPlug;
  std::size_t listing = 0;
  for (const Step& step : test.steps) {
    if (!step.gone.empty()) {
      arrivals.Gone(step.gone);
      continue;
    }
    const std::vector<std::string> plugs = arrivals.Listed(step.listed);
    ASSERT_EQ(plugs.size(), step.listed.size());
    if (listing == 0) first = plugs;
    // Fatal, so a case with fewer rows than listings fails instead of indexing past sameAsFirst.
    ASSERT_LT(listing, test.sameAsFirst.size());
    const std::vector<int>& expected = test.sameAsFirst[listing];
    ASSERT_EQ(expected.size(), plugs.size());
    for (std::size_t i = 0; i < plugs.size(); ++i) {
      if (expected[i] >= 0) {
        EXPECT_EQ(plugs[i], first[static_cast<std::size_t>(expected[i])]) << "listing " << listing;
      } else {
        for (const std::string& earlier : everyPlug) {
          EXPECT_NE(plugs[i], earlier) << "listing " << listing << " printer " << i;
        }
      }
    }
    // Added only after the whole listing is checked, so a new plug is compared only with plugs
    // from earlier listings.
    everyPlug.insert(everyPlug.end(), plugs.begin(), plugs.end());
    ++listing;
  }
}

// The test expects a removal notice with this spelling to end kOne's plug.
const std::wstring kUpperPath =
    L"\\\\?\\USB#VID_0525&PID_A4A8#SN1#{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}";

// One absent listing keeps a plug, but two absent listings in a row make it a new plug. A removal
// notice for its path makes it new even if it is listed again at once. Empty listings produce
// empty rows.
INSTANTIATE_TEST_SUITE_P(
    Plugs, PlugArrivalsTest,
    ::testing::Values(
        PlugCase{"StayingIsOnePlug", {{{kOne, kTwo}, {}}, {{kTwo, kOne}, {}}}, {{-1, -1}, {1, 0}}},
        PlugCase{"MissingFromTwoListingsIsANewPlugAfter",
                 {{{kOne, kTwo}, {}}, {{kTwo}, {}}, {{kTwo}, {}}, {{kOne, kTwo}, {}}},
                 {{-1, -1}, {1}, {1}, {-1, 1}}},
        // A listing made while another printer's keys go may lack one that stays.
        PlugCase{"MissingFromOneListingKeepsItsPlug",
                 {{{kOne, kTwo}, {}}, {{kTwo}, {}}, {{kOne, kTwo}, {}}},
                 {{-1, -1}, {1}, {0, 1}}},
        // Plugged out and in again between two listings: only the notice tells.
        PlugCase{"SaidGoneIsANewPlugThoughListedAgain",
                 {{{kOne, kTwo}, {}}, {{}, kUpperPath}, {{kOne, kTwo}, {}}},
                 {{-1, -1}, {-1, 1}}},
        PlugCase{"ANoticeOfAnotherPathChangesNothing",
                 {{{kOne}, {}}, {{}, kTwo.devicePath}, {{kOne}, {}}},
                 {{-1}, {0}}},
        PlugCase{"EveryReturnIsANewPlug",
                 {{{kOne}, {}}, {{}, {}}, {{}, {}}, {{kOne}, {}}, {{}, {}}, {{}, {}}, {{kOne}, {}}},
                 {{-1}, {}, {}, {-1}, {}, {}, {-1}}}),
    test_support::ByName());

}  // namespace
