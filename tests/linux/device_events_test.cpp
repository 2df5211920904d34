// The kernel's device events: which messages tell of a printer and what they say, that messages
// from anyone but the kernel are dropped, and the wait that sleeps until an event, a stop or its
// time.
#include "platform/linux/device_events.h"

#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/printer_watch.h"
#include "tests/unit/test_support.h"

namespace {

using platform::linux_os::DeviceEvent;
using platform::linux_os::DeviceEventSocket;
using platform::linux_os::NodeSettling;
using platform::linux_os::ParseUevent;
using platform::linux_os::PrinterWatch;
using platform::linux_os::Wake;
using Action = DeviceEvent::Action;
using Kind = DeviceEvent::Kind;

// A message as the kernel sends it: the header, then each field, each ended by a NUL.
std::string Message(const std::string& header, const std::vector<std::string>& fields) {
  // The header ends in a NUL like every field, so the parser is handed one buffer of NUL-separated
  // strings.
  std::string message = header + '\0';
  for (const std::string& field : fields) message += field + '\0';
  return message;
}

constexpr char kInterface[] = "/devices/platform/dummy_hcd.0/usb1/1-1/1-1:1.0";
// The printer node's path sits below the interface, which sits below the USB device; the cases use
// all three levels.
const std::string kNode = std::string(kInterface) + "/usbmisc/lp0";
const std::string kDevice = "/devices/platform/dummy_hcd.0/usb1/1-1";

std::string NodeMessage(const std::string& action, const std::string& path) {
  // DEVNAME stays usb/lp0 whatever the path, which is why the lp12 and lp999999999 cases still
  // expect node usb/lp0 while their number comes from the path.
  return Message(action + "@" + path, {"ACTION=" + action, "DEVPATH=" + path, "SUBSYSTEM=usbmisc",
                                       "MAJOR=180", "MINOR=0", "DEVNAME=usb/lp0", "SEQNUM=1892"});
}

// One message and what parsing it must report; the last five fields are only compared when
// reported is true.
struct ParseCase {
  std::string name;
  std::string message;
  bool reported;
  Action action;
  Kind kind;
  std::string devicePath;
  std::string node;
  unsigned number;
};
// Lets gtest print a failing case as its name instead of dumping the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

// A message that reports nothing.
ParseCase Ignored(const std::string& name, const std::string& message) {
  // The remaining fields are never compared, because the test returns before checking them when
  // reported is false.
  return {name, message, false, Action::kAdd, Kind::kPrinterNode, "", "", 0};
}

// Read from the cases: a node's number comes from the digits after lp, nine digits at most
// (lp999999999 is reported, lp1234567890 is not), and lp, lp-1 or hiddev0 report nothing; DEVTYPE
// picks device or interface; ACTION and DEVPATH must match the header, and the path must be
// absolute.
const std::vector<ParseCase> kParseCases = {
    {"PrinterNodeAdded", NodeMessage("add", kNode), true, Action::kAdd, Kind::kPrinterNode, kNode,
     "usb/lp0", 0},
    {"PrinterNodeRemoved", NodeMessage("remove", std::string(kInterface) + "/usbmisc/lp12"), true,
     Action::kRemove, Kind::kPrinterNode, std::string(kInterface) + "/usbmisc/lp12", "usb/lp0", 12},
    {"UsbDeviceAdded",
     Message("add@" + kDevice,
             {"ACTION=add", "DEVPATH=" + kDevice, "SUBSYSTEM=usb", "MAJOR=189", "MINOR=1",
              "DEVNAME=bus/usb/001/002", "DEVTYPE=usb_device", "PRODUCT=525/a4a8/100", "TYPE=0/0/0",
              "BUSNUM=001", "DEVNUM=002", "SEQNUM=1880"}),
     true, Action::kAdd, Kind::kUsbDevice, kDevice, "bus/usb/001/002", 0},
    {"UsbDeviceRemoved",
     Message("remove@" + kDevice, {"ACTION=remove", "DEVPATH=" + kDevice, "SUBSYSTEM=usb",
                                   "DEVNAME=bus/usb/001/002", "DEVTYPE=usb_device", "SEQNUM=1901"}),
     true, Action::kRemove, Kind::kUsbDevice, kDevice, "bus/usb/001/002", 0},
    {"DriverTookInterface",
     Message(std::string("bind@") + kInterface,
             {"ACTION=bind", std::string("DEVPATH=") + kInterface, "SUBSYSTEM=usb",
              "DEVTYPE=usb_interface", "DRIVER=usblp", "PRODUCT=525/a4a8/100", "INTERFACE=7/1/2",
              "SEQNUM=1893"}),
     true, Action::kBind, Kind::kUsbInterface, kInterface, "", 0},
    {"DriverLeftInterface",
     Message(std::string("unbind@") + kInterface,
             {"ACTION=unbind", std::string("DEVPATH=") + kInterface, "SUBSYSTEM=usb",
              "DEVTYPE=usb_interface", "SEQNUM=1899"}),
     true, Action::kUnbind, Kind::kUsbInterface, kInterface, "", 0},
    // The last field without its NUL still counts.
    {"LastFieldUnended", NodeMessage("add", kNode) + "X=1", true, Action::kAdd, Kind::kPrinterNode,
     kNode, "usb/lp0", 0},
    {"NodeWithoutName",
     Message("add@" + kNode, {"ACTION=add", "DEVPATH=" + kNode, "SUBSYSTEM=usbmisc"}), true,
     Action::kAdd, Kind::kPrinterNode, kNode, "", 0},
    {"LargestNumber", NodeMessage("add", std::string(kInterface) + "/usbmisc/lp999999999"), true,
     Action::kAdd, Kind::kPrinterNode, std::string(kInterface) + "/usbmisc/lp999999999", "usb/lp0",
     999999999},

    // Other nodes, actions and subsystems.
    Ignored("OtherUsbmiscNode", NodeMessage("add", std::string(kInterface) + "/usbmisc/hiddev0")),
    Ignored("PrinterNodeChanged", NodeMessage("change", kNode)),
    Ignored("PrinterNodeBound", NodeMessage("bind", kNode)),
    Ignored("TooLongANumber",
            NodeMessage("add", std::string(kInterface) + "/usbmisc/lp1234567890")),
    Ignored("NoNumber", NodeMessage("add", std::string(kInterface) + "/usbmisc/lp")),
    Ignored("SignedNumber", NodeMessage("add", std::string(kInterface) + "/usbmisc/lp-1")),
    Ignored("OtherSubsystem",
            Message("add@/devices/virtual/block/loop0",
                    {"ACTION=add", "DEVPATH=/devices/virtual/block/loop0", "SUBSYSTEM=block"})),
    Ignored("UsbWithoutType",
            Message("add@" + kDevice, {"ACTION=add", "DEVPATH=" + kDevice, "SUBSYSTEM=usb"})),

    // The device manager's message format, which the kernel never sends.
    Ignored("DeviceManagerMessage",
            std::string("libudev\0", 8) + std::string(32, '\0') + NodeMessage("add", kNode)),

    // Malformed.
    Ignored("Empty", ""),
    Ignored("NoNul", "add@" + kNode),
    Ignored("NoAt",
            Message("add" + kNode, {"ACTION=add", "DEVPATH=" + kNode, "SUBSYSTEM=usbmisc"})),
    Ignored("ActionsDisagree",
            Message("add@" + kNode, {"ACTION=remove", "DEVPATH=" + kNode, "SUBSYSTEM=usbmisc"})),
    Ignored("PathsDisagree",
            Message("add@" + kNode, {"ACTION=add", "DEVPATH=" + kDevice, "SUBSYSTEM=usbmisc"})),
    Ignored("NoActionField", Message("add@" + kNode, {"DEVPATH=" + kNode, "SUBSYSTEM=usbmisc"})),
    Ignored("NoPathField", Message("add@" + kNode, {"ACTION=add", "SUBSYSTEM=usbmisc"})),
    Ignored("RelativePath",
            Message("add@devices/lp0", {"ACTION=add", "DEVPATH=devices/lp0", "SUBSYSTEM=usbmisc"})),
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReportsWhatTheMessageSays) {
  const ParseCase& c = GetParam();
  // The message is given as pointer and length, so its embedded NULs and an unended last field
  // reach the parser intact.
  const std::optional<DeviceEvent> event = ParseUevent(c.message.data(), c.message.size());
  ASSERT_EQ(event.has_value(), c.reported);
  if (!c.reported) return;
  EXPECT_EQ(event->action, c.action);
  EXPECT_EQ(event->kind, c.kind);
  EXPECT_EQ(event->devicePath, c.devicePath);
  EXPECT_EQ(event->node, c.node);
  EXPECT_EQ(event->number, c.number);
}

INSTANTIATE_TEST_SUITE_P(Messages, ParseTest, ::testing::ValuesIn(kParseCases),
                         test_support::ByName());

// ---- The socket: the kernel's messages only. ----

TEST(DeviceEventSocketTest, HearsOrSaysWhyNot) {
  // Construction never throws here: a usable descriptor comes with error 0, and a negative one
  // with the nonzero reason.
  const DeviceEventSocket socket;
  if (socket.Fd() >= 0) {
    EXPECT_EQ(socket.Error(), 0);
  } else {
    EXPECT_NE(socket.Error(), 0);
  }
}

TEST(DeviceEventSocketTest, DropsAMessageFromAProcess) {
  DeviceEventSocket socket;
  // Where no uevent socket can be opened, as in some containers, the test is skipped rather than
  // failed.
  if (socket.Fd() < 0) GTEST_SKIP() << "no uevent socket here: " << socket.Error();
  sockaddr_nl own = {};
  socklen_t length = sizeof(own);
  // getsockname reveals the netlink port the kernel assigned, which the forged message is then
  // addressed to.
  ASSERT_EQ(getsockname(socket.Fd(), reinterpret_cast<sockaddr*>(&own), &length), 0);

  // A process sends the socket a well-formed printer event straight to its port.
  const int forger = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  ASSERT_GE(forger, 0);
  const std::string forged = NodeMessage("add", kNode);
  sockaddr_nl target = {};
  target.nl_family = AF_NETLINK;
  // Unicasting to that port delivers the message to this socket directly, without joining the
  // kernel's broadcast group.
  target.nl_pid = own.nl_pid;
  const ssize_t sent = sendto(forger, forged.data(), forged.size(), 0,
                              reinterpret_cast<const sockaddr*>(&target), sizeof(target));
  close(forger);
  ASSERT_EQ(sent, static_cast<ssize_t>(forged.size()));

  // It arrived, and is not taken for the kernel's.
  pollfd readable = {socket.Fd(), POLLIN, 0};
  // Waits up to five seconds for the forged datagram to arrive, so the drain below surely has it
  // to read.
  ASSERT_EQ(poll(&readable, 1, 5000), 1);
  const DeviceEventSocket::Drained drained = socket.Drain();
  // The datagram was read and discarded: not an event and not counted as a loss, because its
  // sender was not the kernel.
  EXPECT_TRUE(drained.events.empty());
  EXPECT_FALSE(drained.lost);
  readable.revents = 0;
  // A zero-timeout poll returning 0 shows the drain consumed the datagram instead of leaving it
  // queued.
  EXPECT_EQ(poll(&readable, 1, 0), 0);
}

// ---- The wait. ----

TEST(PrinterWatchTest, EndsAtOnceWhenStopped) {
  // Non-blocking, so reading the counter never blocks whatever its value.
  const int stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(stop, 0);
  PrinterWatch watch(stop);
  std::thread signaller([stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    eventfd_write(stop, 1);
  });
  // The one-hour limit proves the stop, written 50 ms later, is what ends the wait.
  EXPECT_EQ(watch.Wait(std::chrono::hours(1)), Wake::kStop);
  signaller.join();
  // Stopped for good: every later wait ends at once.
  EXPECT_EQ(watch.Wait(std::chrono::hours(1)), Wake::kStop);
  // The watch is given the descriptor but the test still closes it, after the last wait.
  close(stop);
}

// The caller's own wake: said as such, left readable for the caller to read, and the stop still
// comes first.
TEST(PrinterWatchTest, EndsWhenWokenAndTheStopComesFirst) {
  const int stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(stop, 0);
  ASSERT_GE(wake, 0);
  PrinterWatch watch(stop, wake);
  std::thread waker([wake] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    eventfd_write(wake, 1);
  });
  // The caller's eventfd ends the wait as kWoken.
  EXPECT_EQ(watch.Wait(std::chrono::hours(1)), Wake::kWoken);
  waker.join();
  // A second wait still sees the wake, because Wait leaves its counter unread.
  EXPECT_EQ(watch.Wait(std::chrono::hours(1)), Wake::kWoken);
  eventfd_t count = 0;
  EXPECT_EQ(eventfd_read(wake, &count), 0);
  // eventfd_read returns the counter and resets it; reading 1 shows nothing else consumed the
  // single write.
  EXPECT_EQ(count, 1U);
  eventfd_write(wake, 1);
  eventfd_write(stop, 1);
  // With both descriptors readable at once, the stop wins.
  EXPECT_EQ(watch.Wait(std::chrono::hours(1)), Wake::kStop);
  close(stop);
  close(wake);
}

TEST(PrinterWatchTest, EndsWhenItsTimePasses) {
  // A watch with no stop descriptor, -1, so only devices or time can end its waits.
  PrinterWatch watch(-1);
  const auto before = std::chrono::steady_clock::now();
  // A zero timeout returns at once as kTimeout.
  EXPECT_EQ(watch.Wait(std::chrono::milliseconds(0)), Wake::kTimeout);
  const Wake wake = watch.Wait(std::chrono::milliseconds(100));
  // A printer's event on this machine may end it first.
  if (wake == Wake::kTimeout) {
    // Elapsed time is measured from before both waits, so it must reach at least the 100 ms asked
    // for.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
  } else {
    EXPECT_EQ(wake, Wake::kDevices);
  }
}

// ---- A node's first moments. ----

TEST(NodeSettlingTest, AMissingNodeSettlesForItsTimeThenGoesToTheOpen) {
  // A fresh folder in which lp0 does not yet exist.
  char pattern[] = "/tmp/tavi-settling-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string node = folder + "/lp0";
  // Settling lasts 200 ms.
  NodeSettling settling(std::chrono::milliseconds(200));

  // A node missing within its settling time is still treated as settling, not as gone.
  EXPECT_TRUE(settling.StillSettling(node));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  // After 250 ms, longer than the 200 ms window, a still-missing node no longer counts as
  // settling.
  EXPECT_FALSE(settling.StillSettling(node));

  std::ofstream(node).put('x');
  // Once the node exists it is not settling, whatever the time.
  EXPECT_FALSE(settling.StillSettling(node));
  // Removes the folder and the node made inside it.
  std::filesystem::remove_all(folder);
}

}  // namespace
