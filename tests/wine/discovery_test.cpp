// The printer lookups on the real platform, against printers registered in a Wine prefix the way
// the USB printing-support driver registers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/usbprint.h"
#include "tests/printers/fake_printer.h"
#include "tests/wine/harness/printers.h"
#include "tests/wine/harness/wine_session.h"

namespace {

using fake::Other;
using fake::Ours;
using harness::DriverOutput;
using harness::ParseDriverOutput;
using harness::Printers;
using harness::RunResult;
using harness::WineSession;

const fake::Printer kOurs = Ours(1, "P1");

// Variations for the table: listed by another bus, without what the driver writes.
fake::Printer Dot4(fake::Printer printer) {
  printer.enumerator = "DOT4";
  return printer;
}
fake::Printer Unlinked(fake::Printer printer) {
  printer.driver = "";
  return printer;
}
fake::Printer Without(fake::PortRecord record) {
  fake::Printer printer = kOurs;
  printer.portRecord = record;
  return printer;
}

// What the path lookup gives, where no printer's device path is its answer.
constexpr int kNoPath = -1;     // none
constexpr int kNotRelied = -2;  // Wine's answer is not to be relied on

// The device path Wine gives the printer's interface.
std::string PathOf(const fake::Printer& printer) {
  const std::string instanceId = fake::InstanceIdOf(printer);
  const std::wstring wide(instanceId.begin(), instanceId.end());
  return harness::Utf8(platform::DevicePathOf(wide).c_str());
}

struct Case {
  const char* name;
  std::vector<fake::Printer> printers;
  const char* wantedPort;  // what the path lookup is asked for
  const char* portFound;   // what the port lookup gives
  int pathOf;              // the printer whose device path the path lookup gives, or the above
};

const Case kCases[] = {
    {"NoPrinter", {}, "USB001", "", kNoPath},
    // The path lookup knows nothing of identifiers: any interface with that port matches.
    {"OnlyAnotherProduct", {Other("0525", "a4a9", 1, "X1")}, "USB001", "", 0},
    {"OnePrinter", {kOurs}, "USB001", "USB001", 0},
    {"PortNumberWithTwoDigits", {Ours(12, "P1")}, "usb012", "USB012", 0},
    {"SeveralWithADot4InterfaceAmongThem",
     {Dot4(Other("04b8", "0005", 5, "D1")), Other("04b8", "0001", 1, "O1"), Ours(5, "P5")},
     "USB005",
     "USB005",
     2},
    {"FirstMatchIsADot4Interface", {Dot4(Ours(2, "D2")), Ours(3, "P2")}, "USB003", "", 1},
    // Wine sometimes still lists an unlinked interface when the whole set is walked, sometimes
    // not; the port lookup, which asks the device itself for its interface, never finds it.
    {"DeviceWithoutInterface", {Unlinked(kOurs)}, "USB001", "", kNotRelied},
    {"DeviceWithoutPortNumber", {Without(fake::PortRecord::kNoValue)}, "USB001", "", kNoPath},
    {"DeviceWithoutParametersKey", {Without(fake::PortRecord::kNoKey)}, "USB001", "", kNoPath},
};

class DiscoveryTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WineSession::Get().Ready()) << WineSession::Get().Failure();
    for (const auto& printer : GetParam().printers) ASSERT_TRUE(m_printers.Attach(printer));
  }

  DriverOutput Probe(const std::vector<std::string>& args) {
    const RunResult result = WineSession::Get().Probe(args);
    EXPECT_EQ(result.exitCode, 0) << result;
    return ParseDriverOutput(result.out);
  }

  Printers m_printers;
};

TEST_P(DiscoveryTest, LookupsFindThePrinterTheDriverRegistered) {
  const Case& c = GetParam();
  EXPECT_EQ(Probe({"port", "A4A8", "0525"})["port"], c.portFound);
  if (c.pathOf == kNotRelied) return;
  const DriverOutput path = Probe({"path", c.wantedPort});
  const std::string want = c.pathOf == kNoPath ? "" : PathOf(c.printers[c.pathOf]);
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
  ASSERT_TRUE(printers.Attach(kOurs));
  const RunResult result = WineSession::Get().Probe({"port", "A4A8", "0525"}, {"WINEDEBUG=+seh"});
  // Wine logs the text with its backslashes doubled.
  const std::string logged = harness::DoubledBackslashes(PathOf(kOurs));
  EXPECT_NE(result.err.find("OutputDebugStringA \"" + logged + "\""), std::string::npos)
      << result.err;
}

}  // namespace
