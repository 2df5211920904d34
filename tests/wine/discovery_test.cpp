// The printer lookups on the real platform, against printers registered in a Wine prefix the way
// the USB printing-support driver registers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/usbprint.h"
#include "tests/wine/harness/printers.h"
#include "tests/wine/harness/wine_session.h"

namespace {

using harness::DriverOutput;
using harness::FakePrinter;
using harness::ParseDriverOutput;
using harness::Printers;
using harness::RunResult;
using harness::WineSession;

constexpr char kOurs[] = "USB\\VID_0525&PID_A4A8\\P1";

// The device path Wine gives the interface of the printer with this instance id.
std::string PathOf(const std::string& instanceId) {
  const std::wstring wide(instanceId.begin(), instanceId.end());
  return harness::Utf8(platform::DevicePathOf(wide).c_str());
}

struct Case {
  const char* name;
  std::vector<FakePrinter> printers;
  const char* wantedPort;  // what the path lookup is asked for
  const char* portFound;   // what the port lookup gives
  const char* pathOf;      // instance id whose device path the path lookup gives, or "";
                           // null where Wine's answer is not to be relied on
};

const Case kCases[] = {
    {"NoPrinter", {}, "USB001", "", ""},
    {"OnlyAnotherProduct",
     {{"USB\\VID_0525&PID_A4A9\\X1", "1"}},
     "USB001",
     "",
     // The path lookup knows nothing of identifiers: any interface with that port matches.
     "USB\\VID_0525&PID_A4A9\\X1"},
    {"OnePrinter", {{kOurs, "1"}}, "USB001", "USB001", kOurs},
    {"PortNumberWithTwoDigits", {{kOurs, "12"}}, "usb012", "USB012", kOurs},
    {"SeveralWithADot4InterfaceAmongThem",
     {{"DOT4\\VID_04B8&PID_0005\\D1", "5"},
      {"USB\\VID_04B8&PID_0001\\O1", "1"},
      {"USB\\VID_0525&PID_A4A8\\P5", "5"}},
     "USB005",
     "USB005",
     "USB\\VID_0525&PID_A4A8\\P5"},
    {"FirstMatchIsADot4Interface",
     {{"DOT4\\VID_0525&PID_A4A8\\D2", "2"}, {"USB\\VID_0525&PID_A4A8\\P2", "3"}},
     "USB003",
     "",
     "USB\\VID_0525&PID_A4A8\\P2"},
    // Wine sometimes still lists an unlinked interface when the whole set is walked, sometimes
    // not; the port lookup, which asks the device itself for its interface, never finds it.
    {"DeviceWithoutInterface", {{kOurs, "1", "-", false}}, "USB001", "", nullptr},
    {"DeviceWithoutPortNumber", {{kOurs, "-"}}, "USB001", "", ""},
    {"DeviceWithoutParametersKey", {{kOurs, "nokey"}}, "USB001", "", ""},
};

class DiscoveryTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WineSession::Get().Ready()) << WineSession::Get().Failure();
    for (const auto& printer : GetParam().printers) ASSERT_TRUE(m_printers.Attach(printer));
  }

  DriverOutput Probe(const std::vector<std::string>& args) {
    const RunResult result = WineSession::Get().Probe(args);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    return ParseDriverOutput(result.out);
  }

  Printers m_printers;
};

TEST_P(DiscoveryTest, LookupsFindThePrinterTheDriverRegistered) {
  const Case& c = GetParam();
  EXPECT_EQ(Probe({"port", "A4A8", "0525"})["port"], c.portFound);
  if (c.pathOf == nullptr) return;
  const DriverOutput path = Probe({"path", c.wantedPort});
  const std::string want = *c.pathOf == '\0' ? "" : PathOf(c.pathOf);
  EXPECT_EQ(path["path"], want);
  EXPECT_EQ(path["found"], want.empty() ? "0" : "1");
}

TEST_P(DiscoveryTest, LookupsLeaveTheRegistryAsItWas) {
  // Wine's setupapi records a link on its first walk of an interface; compare after one.
  Probe({"port", "A4A8", "0525"});
  const std::string before = harness::ExportInterfaceClassKey();
  Probe({"port", "A4A8", "0525"});
  Probe({"path", GetParam().wantedPort});
  EXPECT_EQ(harness::ExportInterfaceClassKey(), before);
}

INSTANTIATE_TEST_SUITE_P(Printers, DiscoveryTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

TEST(DiscoveryDebugOutput, PortLookupSendsTheMatchedDevicePathToTheDebugger) {
  ASSERT_TRUE(WineSession::Get().Ready()) << WineSession::Get().Failure();
  Printers printers;
  ASSERT_TRUE(printers.Attach({kOurs, "1"}));
  const RunResult result = WineSession::Get().Probe({"port", "A4A8", "0525"}, {"WINEDEBUG=+seh"});
  // Wine logs the text with its backslashes doubled.
  const std::string logged = harness::DoubledBackslashes(PathOf(kOurs));
  EXPECT_NE(result.err.find("OutputDebugStringA \"" + logged + "\""), std::string::npos)
      << result.err;
}

}  // namespace
