// The terminal program with several printers at hand, end to end against printers faked with
// umockdev: choosing one with --port, sending to all with --all, a printer of this tool's
// identifiers that the driver does not hold, and the list for scripts.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "tests/linux/bed_support.h"
#include "tests/linux/printer_bed.h"
#include "transfer/messages.h"

namespace {

using printer_bed::Attached;
using printer_bed::Bed;
using printer_bed::Contains;
using printer_bed::Count;
using printer_bed::ErrorStream;
using printer_bed::Image;
using printer_bed::PythonAgrees;
using printer_bed::Text;
using printer_bed::ToolRun;

// The tests expect each of the program's writes to carry this many bytes: with failFrom at 2, only
// the first two writes are taken, so exactly 2 * kChunk bytes arrive.
constexpr std::size_t kChunk = 65536;
// 327,981 bytes: five full chunks and a short last one of 321, so a whole transfer takes six
// writes and ends on a partial chunk.
constexpr std::size_t kImageBytes = 5 * kChunk + 321;

// A printer of this tool's identifiers whose serial ends in its number: Ours(1) has serial
// SIM0001, as the JSON listing expects.
fake::Printer Ours(unsigned number) {
  return fake::Ours(number, "SIM000" + std::to_string(number));
}

// A printer of other identifiers, which the program reports in upper case, as 04B8:0005, when it
// refuses it.
fake::Printer Other(unsigned number) {
  return fake::Other("04b8", "0005", number, "OTHER" + std::to_string(number));
}

// The JSON test expects the SN field of this device id to be the listed serial, while instance_id
// keeps the USB descriptor's SIM000N.
fake::Printer WithDeviceId(unsigned number, const std::string& deviceId) {
  fake::Printer printer = Ours(number);
  printer.ieee1284Id = deviceId;
  return printer;
}

// An empty serial, which the listing gives as None.
fake::Printer NoSerial(unsigned number) { return fake::Ours(number, ""); }

// The interface held by another driver ("usbfs") or, with an empty name, by none, so that no node
// appears for it.
fake::Printer Unheld(unsigned number, const std::string& driver) {
  fake::Printer printer = Ours(number);
  printer.driver = driver;
  return printer;
}

// Python's json module reads the document: what `check`s are over.
constexpr char kListing[] = "printers = json.load(open(sys.argv[1]))['printers']";

// ---- --port: the printer named, by port name or node, and no other. ----

TEST(PortTest, SendsToTheNamedPrinterOnly) {
  // Port names in either case and the node path must all pick printer 1; a fresh bed and image for
  // each name keep counts from carrying over.
  for (const std::string name : {"USB001", "usb001", "/dev/usb/lp1"}) {
    Image image(kImageBytes);
    Bed bed;
    // Numbers 0 and 1 appear to the program as USB000 at /dev/usb/lp0 and USB001 at /dev/usb/lp1.
    Attached& first = bed.Add(Ours(0));
    Attached& second = bed.Add(Ours(1));

    const ToolRun run = bed.RunTool({"--port", name, image.Path()}, ErrorStream::kPipe);

    EXPECT_EQ(run.status, cli::kSent) << name << ": " << run.err;
    EXPECT_EQ(run.out, Text(transfer::kMsgSent) + "\n") << name;
    // Compared with EXPECT_TRUE so that a failure prints only the size, not some 320 KB of bytes.
    EXPECT_TRUE(second.received == image.Bytes()) << name << ": " << second.received.size();
    EXPECT_EQ(first.received, "") << name;
    // Zero opens: the program did not even open the other node, besides writing nothing to it.
    EXPECT_EQ(first.opens, 0) << name;
  }
}

TEST(PortTest, TakesTheNameInEachFormOfTheCommandLine) {
  // The attached long form, an attached short option, an abbreviated long option, -p bundled after
  // -v with --, and the option after the image.
  const std::vector<std::vector<std::string>> forms = {{"--port=USB001", "IMAGE"},
                                                       {"-pusb001", "IMAGE"},
                                                       {"--po", "/dev/usb/lp1", "IMAGE"},
                                                       {"-vp", "USB001", "--", "IMAGE"},
                                                       {"IMAGE", "-p", "USB001"}};
  // Taken by value so that the IMAGE placeholder can be replaced with this run's path.
  for (std::vector<std::string> arguments : forms) {
    Image image(kImageBytes);
    Bed bed;
    Attached& first = bed.Add(Ours(0));
    Attached& second = bed.Add(Ours(1));
    // The command line as run, for failure messages.
    std::string shown;
    for (std::string& argument : arguments) {
      if (argument == "IMAGE") argument = image.Path();
      shown += argument + " ";
    }

    const ToolRun run = bed.RunTool(arguments, ErrorStream::kPipe);

    EXPECT_EQ(run.status, cli::kSent) << shown << ": " << run.err;
    EXPECT_TRUE(second.received == image.Bytes()) << shown << ": " << second.received.size();
    EXPECT_EQ(first.opens, 0) << shown;
    // -v names the node chosen, with --port as without it.
    if (arguments[0] == "-vp") {
      EXPECT_EQ(run.err, "/dev/usb/lp1\n") << shown;
    }
  }
}

TEST(PortTest, RefusesAPrinterOfOtherIdentifiersOrNone) {
  // Each name passed to --port, with the reason the error must give.
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"USB000", "是另一台打印机（04B8:0005）"},
      {"/dev/usb/lp0", "是另一台打印机（04B8:0005）"},
      {"USB007", "没有端口名或设备节点为 USB007 的打印机"},
  };
  // USB000 and lp0 are the other printer and are refused as such; USB007 matches nothing; in no
  // case may the program fall back to printer 1.
  for (const auto& c : cases) {
    Image image(kImageBytes);
    Bed bed;
    Attached& other = bed.Add(Other(0));
    Attached& ours = bed.Add(Ours(1));

    const ToolRun run = bed.RunTool({"--port", c.name, image.Path()}, ErrorStream::kPipe);

    EXPECT_EQ(run.status, cli::kNoPrinter) << c.name;
    EXPECT_TRUE(Contains(run.err, Text(transfer::kMsgNoDevice))) << run.err;
    EXPECT_TRUE(Contains(run.err, c.why)) << run.err;
    EXPECT_EQ(other.received, "");
    EXPECT_EQ(ours.received, "");
  }
}

// Without --port and with two of ours, the first takes the image while standard error names the
// count, the one chosen and both options.
TEST(PortTest, WithoutItTheFirstOfSeveralIsNamedOnStandardError) {
  Image image(kImageBytes);
  Bed bed;
  Attached& first = bed.Add(Ours(0));
  Attached& second = bed.Add(Ours(1));

  const ToolRun run = bed.RunTool({image.Path()}, ErrorStream::kPipe);

  EXPECT_EQ(run.status, cli::kSent) << run.err;
  EXPECT_TRUE(first.received == image.Bytes());
  EXPECT_EQ(second.received, "");
  EXPECT_TRUE(Contains(run.err, "连接着 2 台本工具的打印机")) << run.err;
  EXPECT_TRUE(Contains(run.err, "USB000（/dev/usb/lp0）")) << run.err;
  EXPECT_TRUE(Contains(run.err, "--port")) << run.err;
  EXPECT_TRUE(Contains(run.err, "--all")) << run.err;
}

// ---- --all: every printer of this tool's identifiers, each its own stream. ----

TEST(AllTest, EachOfOursReceivesTheFileAndTheOtherNothing) {
  Image image(kImageBytes);
  Bed bed;
  Attached& first = bed.Add(Ours(0));
  Attached& other = bed.Add(Other(1));
  Attached& third = bed.Add(Ours(2));

  // Printers 0 and 2 are ours; the other one at number 1 must be neither written nor opened.
  const ToolRun run = bed.RunTool({"--all", image.Path()}, ErrorStream::kPipe);

  EXPECT_EQ(run.status, cli::kSent) << run.err;
  EXPECT_TRUE(first.received == image.Bytes()) << first.received.size();
  EXPECT_TRUE(third.received == image.Bytes()) << third.received.size();
  EXPECT_EQ(other.received, "");
  EXPECT_EQ(other.opens, 0);
  EXPECT_EQ(Count(run.out, Text(transfer::kMsgSent)), 2U) << run.out;
  EXPECT_TRUE(Contains(run.out, "USB000（/dev/usb/lp0）：" + Text(transfer::kMsgSent))) << run.out;
  EXPECT_TRUE(Contains(run.out, "USB002（/dev/usb/lp2）：" + Text(transfer::kMsgSent))) << run.out;
  EXPECT_FALSE(Contains(run.out, "USB001")) << run.out;
  EXPECT_TRUE(Contains(run.out, "已发送到 2 台打印机中的 2 台")) << run.out;
}

// Writes from index 2 on fail with ENODEV, so printer 0 keeps the first two chunks, printer 1
// still gets it all, and the summary, one of two, goes to standard error.
TEST(AllTest, APrinterThatFailsMidImageStopsNoOtherAndGivesTheStatus) {
  Image image(kImageBytes);
  Bed bed;
  fake::Printer failing = Ours(0);
  failing.failFrom = 2;
  failing.failErrno = ENODEV;
  Attached& gone = bed.Add(failing);
  Attached& whole = bed.Add(Ours(1));

  const ToolRun run = bed.RunTool({"--all", image.Path()}, ErrorStream::kPipe);

  EXPECT_EQ(run.status, cli::kSendFailed) << run.err;
  EXPECT_TRUE(whole.received == image.Bytes()) << whole.received.size();
  EXPECT_EQ(gone.received.size(), 2 * kChunk);
  EXPECT_TRUE(Contains(run.err, "USB000（/dev/usb/lp0）：" + Text(transfer::kMsgSendFailed)))
      << run.err;
  EXPECT_TRUE(Contains(run.out, "USB001（/dev/usb/lp1）：" + Text(transfer::kMsgSent))) << run.out;
  EXPECT_TRUE(Contains(run.err, "已发送到 2 台打印机中的 1 台")) << run.err;
}

TEST(AllTest, CtrlCStopsEveryStreamAfterItsChunkInFlight) {
  // Sixteen chunks at 100 ms a write give each printer at least 1.6 seconds, time enough for the
  // interrupt to land mid-image.
  Image image(16 * kChunk);
  Bed bed;
  fake::Printer slow = Ours(0);
  slow.writeMilliseconds = 100;
  Attached& first = bed.Add(slow);
  // The same slow description under number 1.
  slow.number = 1;
  Attached& second = bed.Add(slow);
  bool sent = false;
  printer_bed::RunOptions options;
  // Runs after each taken write; the flag sends SIGINT just once, at the first take by a printer
  // whose second write has already arrived.
  options.onWrite = [&sent](const Attached& printer, pid_t child) {
    if (!sent && printer.writeLengths.size() == 2) {
      sent = true;
      kill(child, SIGINT);
    }
  };

  const ToolRun run = bed.RunTool({"--all", image.Path()}, ErrorStream::kPipe, options);

  EXPECT_EQ(run.status, cli::kSendFailed) << run.err;
  EXPECT_EQ(Count(run.err, Text(transfer::kMsgStopped)), 2U) << run.err;
  for (const Attached* printer : {&first, &second}) {
    // Stopping after the chunk in flight leaves each printer a whole number of chunks, fewer than
    // the image's, and a prefix of it.
    EXPECT_EQ(printer->received.size() % kChunk, 0U);
    EXPECT_LT(printer->received.size(), image.Bytes().size());
    EXPECT_EQ(printer->received, image.Bytes().substr(0, printer->received.size()));
  }
}

// ---- A printer that the driver does not hold: named, with what holds it. ----

TEST(UnheldTest, SendingNamesTheDeviceAndWhatHoldsIt) {
  // An interface held by usbfs is named with its driver; one held by none gets the hint to load
  // usblp.
  const struct {
    const char* driver;
    const char* what;
  } cases[] = {
      {"usbfs", "被驱动 usbfs 占用"},
      {"", "sudo modprobe usblp"},
  };
  for (const auto& c : cases) {
    Image image(kImageBytes);
    Bed bed;
    bed.Add(Unheld(0, c.driver));

    const ToolRun run = bed.RunTool({image.Path()}, ErrorStream::kPipe);

    EXPECT_EQ(run.status, cli::kNoPrinter) << run.err;
    EXPECT_TRUE(Contains(run.err, Text(transfer::kMsgNoDevice))) << run.err;
    // The expected names of printer 0's USB device and its interface, given since it has no port
    // or node.
    EXPECT_TRUE(Contains(run.err, "USB 设备 1-1（总线 001，设备 002）")) << run.err;
    EXPECT_TRUE(Contains(run.err, "1-1:1.0")) << run.err;
    EXPECT_TRUE(Contains(run.err, c.what)) << run.err;
  }
}

TEST(UnheldTest, ListedAsNotReachable) {
  Bed bed;
  bed.Add(Ours(0));
  bed.Add(Unheld(1, "usbfs"));

  // Two runs on one bed, the text listing and the JSON document.
  const ToolRun text = bed.RunTool({"--list"}, ErrorStream::kPipe);
  const ToolRun json = bed.RunTool({"--list", "--json"}, ErrorStream::kPipe);

  EXPECT_EQ(text.status, 0);
  // A reachable row: port, identifiers, node, instance id and description, two spaces apart; the
  // C++ "\\" is one backslash in the output.
  EXPECT_TRUE(Contains(text.out,
                       "USB000  0525:A4A8  /dev/usb/lp0  USB\\VID_0525&PID_A4A8\\SIM0000  "
                       "本工具升级的打印机\n"))
      << text.out;
  EXPECT_TRUE(
      Contains(text.out, "USB 设备 1-2（总线 001，设备 003）  本工具升级的打印机，无法访问"))
      << text.out;
  EXPECT_EQ(json.status, 0);
  // The unheld printer is listed as ours and unreachable, with no node or port, yet with its sysfs
  // name, bus, device, driver and serial.
  EXPECT_TRUE(PythonAgrees(json.out, kListing,
                           "len(printers) == 2 and printers[0]['reachable'] and "
                           "not printers[1]['reachable'] and printers[1]['ours'] and "
                           "printers[1]['sysfs_name'] == '1-2' and printers[1]['bus'] == 1 and "
                           "printers[1]['device'] == 3 and printers[1]['driver'] == 'usbfs' and "
                           "printers[1]['node'] is None and printers[1]['port'] is None and "
                           "printers[1]['serial'] == 'SIM0001'"))
      << json.out;
}

// ---- --list --json: one document, in port order, whatever is attached. ----

TEST(JsonTest, ParsesForNoneOneAndSeveralPrinters) {
  // The printers to add, and a Python expression over the parsed list; "\\\\" here is one
  // backslash in the Python string.
  const struct {
    std::vector<fake::Printer> printers;
    const char* check;
  } cases[] = {
      {{}, "printers == []"},
      {{Ours(0)},
       "printers == [{'port': 'USB000', 'vendor': '0525', 'product': 'A4A8', "
       "'node': '/dev/usb/lp0', 'instance_id': 'USB\\\\VID_0525&PID_A4A8\\\\SIM0000', "
       "'serial': 'SIM0000', 'ours': True, 'reachable': True}]"},
      {{Other(0), Ours(1), Ours(2)},
       "[p['port'] for p in printers] == ['USB000', 'USB001', 'USB002'] and "
       "[p['ours'] for p in printers] == [False, True, True] and "
       "printers[0]['vendor'] == '04B8' and all(p['reachable'] for p in printers)"},
      // The serial number the printer's device id gives, over its USB descriptor's; none at all.
      {{WithDeviceId(0, "MFG:Maker;MDL:P58;SN:FROM-ID;"), Ours(1), NoSerial(2)},
       "[p['serial'] for p in printers] == ['FROM-ID', 'SIM0001', None] and "
       "printers[0]['instance_id'] == 'USB\\\\VID_0525&PID_A4A8\\\\SIM0000'"},
  };
  // A fresh bed for each case; standard error must stay empty, and for no printers the list is
  // empty, not absent.
  for (const auto& c : cases) {
    Bed bed;
    for (const fake::Printer& printer : c.printers) bed.Add(printer);
    const ToolRun run = bed.RunTool({"--list", "--json"}, ErrorStream::kPipe);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(PythonAgrees(run.out, kListing, c.check)) << c.check << "\n" << run.out;
  }
}

}  // namespace
