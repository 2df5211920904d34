// The console program under Wine, run as a script or a person at cmd runs it: its lines, its JSON
// on a pipe, its exit statuses and what the simulated printers received.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "facts/facts.h"
#include "tests/fuzz/json_reader.h"
#include "tests/printers/fake_printer.h"
#include "tests/wine/harness/pipe_printer.h"
#include "tests/wine/harness/printers.h"
#include "tests/wine/harness/tool_test.h"
#include "transfer/messages.h"

namespace {

using harness::Background;
using harness::PipePrinter;
using harness::Printers;
using harness::ReadFile;
using harness::RunResult;
using harness::WineSession;

// Tests assume the program writes in chunks of this size: images sized as whole chunks plus a few
// bytes leave a short last write, and the Ctrl-C test checks that what arrived is a whole number
// of chunks.
constexpr std::size_t kChunk = 65536;
// Time limit in milliseconds given to harness::Run for each run of the program.
constexpr int kRunMs = 60000;
const std::string kProgram = TAVI_X64_DIR "/" TAVI_CONSOLE_EXE;
// The statuses, as a script reads them; the program's tables are their home, this their oracle.
constexpr int kSent = 0;
// Status when no printer matches, as with a port nobody attached.
constexpr int kNoPrinter = 4;
// Status when a printer is found but its device cannot be opened, as when another program holds
// it.
constexpr int kDeviceNotOpened = 5;
// Status for a send that was stopped, or whose writes failed.
constexpr int kSendFailed = 8;
// The languages, as Wine takes them from the locale.
const std::vector<std::string> kEnglish = {"LC_ALL=en_US.UTF-8"};
// Selects the Chinese texts; the tests compare it with kEnglish by address, not by content.
const std::vector<std::string> kChinese = {"LC_ALL=zh_CN.UTF-8"};

// Bytes that differ from chunk to chunk, so that a repeated or stale chunk shows.
std::string Image(std::size_t size) {
  // Each byte is the low byte of the next xorshift32 state, and the fixed seed makes every run
  // build the same image.
  std::string bytes(size, '\0');
  std::uint32_t x = 2463534242U;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  return bytes;
}

// True when every byte is below 0x80; an empty string counts as ASCII, and any UTF-8 multibyte
// text makes it false.
bool Ascii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Each line of a JSON Lines output, read strictly; a line that does not read fails the test.
std::vector<json_reader::Value> JsonLines(const std::string& out) {
  std::vector<json_reader::Value> values;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    // With no newline left, npos as the length takes the rest of the output, so a last line
    // without '\n' is still read.
    const std::string line = out.substr(start, end == std::string::npos ? end : end - start);
    start = end == std::string::npos ? out.size() : end + 1;
    // Blank lines, such as the one after a trailing newline, are skipped rather than counted as
    // bad JSON.
    if (line.empty()) continue;
    const std::optional<json_reader::Value> value = json_reader::Reader(line).Document();
    EXPECT_TRUE(value.has_value()) << "not a JSON value: " << line;
    // A line that fails to parse is reported and dropped, so the caller's count of values also
    // comes up short.
    if (value) values.push_back(*value);
  }
  return values;
}

std::string Text(const json_reader::Value& object, const char* name) {
  const json_reader::Value* member = object.Member(name);
  // The two markers keep an absent member apart from a JSON null; numbers are compared by their
  // text, as with the sent count and the status.
  return member == nullptr                                 ? "<missing>"
         : member->kind == json_reader::Value::Kind::kNull ? "<null>"
                                                           : member->text;
}

// Each test gets its own folder in the shared Wine session, where the image, the printer sinks and
// the program's working directory all live.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A session that failed to start stops every test here, with the session's reason.
    ASSERT_TRUE(session().Ready()) << session().Failure();
    m_folder = session().NewFolder(harness::CurrentTestName());
  }

  WineSession& session() { return WineSession::Get(); }

  // The program with `args` in the test's folder, its output on pipes.
  RunResult Cli(const std::vector<std::string>& args,
                const std::vector<std::string>& env = kEnglish) {
    std::vector<std::string> argv = {"wine", kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    // Running in the test's folder lets image names stay relative, as WriteImage returns them.
    return harness::Run(argv, kRunMs, m_folder, env);
  }

  // A printer of ours at `number`, writing into a file of the test's that it gives.
  std::string Attach(const fake::Printer& printer) {
    // The sink is named by the printer's number, so each attached printer writes to its own file.
    const std::string sink = m_folder + "/printer" + std::to_string(printer.number) + ".bin";
    // Starts the sink empty, so a later read shows only what the program wrote.
    harness::WriteFile(sink, "");
    EXPECT_TRUE(m_printers.Attach(printer, sink));
    return sink;
  }

  std::string WriteImage(const std::string& bytes, const std::string& name = "fw.acl") {
    harness::WriteFile(m_folder + "/" + name, bytes);
    // Only the bare name is returned, for Cli to pass as an argument resolved in the folder.
    return name;
  }

  std::string m_folder;
  Printers m_printers;
};

TEST_F(ConsoleTest, SendsTheImageToThePrinter) {
  const std::string sink = Attach(fake::Ours(1));
  // Three whole chunks and a 17-byte tail, so the final short write is checked too.
  const std::string image = Image(3 * kChunk + 17);
  const RunResult run = Cli({WriteImage(image)});
  EXPECT_EQ(run.exitCode, kSent) << run.out << run.err;
  // EXPECT_TRUE rather than EXPECT_EQ keeps a mismatch from printing the whole binary image.
  EXPECT_TRUE(ReadFile(sink) == image) << "the printer received other bytes than the file's";
  EXPECT_FALSE(run.out.empty()) << "the success line goes to standard output";
  EXPECT_TRUE(Ascii(run.out + run.err)) << run.out << run.err;
}

TEST_F(ConsoleTest, HelpAndVersionAnswerWithoutAPrinter) {
  // Both spellings of help must succeed without any printer attached and name the list and station
  // options.
  for (const char* help : {"--help", "/?"}) {
    const RunResult run = Cli({help});
    EXPECT_EQ(run.exitCode, 0) << help;
    EXPECT_NE(run.out.find("--list"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--station"), std::string::npos) << run.out;
  }
  const RunResult version = Cli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // rfind from position 0 tests a prefix: the version line must not begin with the program's file
  // name.
  EXPECT_EQ(version.out.rfind(TAVI_CONSOLE_EXE, 0), std::string::npos);
  EXPECT_NE(version.out.find(" 1."), std::string::npos) << version.out;
  const RunResult wrong = Cli({"--no-such-option"});
  // An unknown option gives status 2 and leaves standard output empty, so a script reading it gets
  // nothing.
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_TRUE(wrong.out.empty());
}

TEST_F(ConsoleTest, ListsEveryPrinterOfTheClassAsTextAndAsJson) {
  // The middle printer has another vendor and product, so the list covers printers that are not
  // ours, with ours false.
  Attach(fake::Ours(1, "SERIALA"));
  Attach(fake::Other("04b8", "0202", 2, "OTHERB"));
  Attach(fake::Ours(3, "SERIALC"));
  const RunResult text = Cli({"--list"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  // Vendor and product appear in upper case as VVVV:PPPP, and the third printer's full instance id
  // is shown too.
  for (const char* expected : {"USB001", "USB002", "USB003", "0525:A4A8", "04B8:0202", "SERIALA",
                               "OTHERB", "USB\\VID_0525&PID_A4A8\\SERIALC"}) {
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << " in\n" << text.out;
  }

  const RunResult json = Cli({"--list", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  const std::optional<json_reader::Value> document = json_reader::Reader(json.out).Document();
  ASSERT_TRUE(document.has_value()) << json.out;
  const json_reader::Value* printers = document->Member("printers");
  ASSERT_NE(printers, nullptr);
  // All three are listed, in port order, including the one that is not ours.
  ASSERT_EQ(printers->items.size(), 3U) << json.out;
  const struct {
    const char* port;
    const char* serial;
    bool ours;
  } expected[] = {
      {"USB001", "SERIALA", true}, {"USB002", "OTHERB", false}, {"USB003", "SERIALC", true}};
  for (std::size_t i = 0; i < 3; ++i) {
    const json_reader::Value& printer = printers->items[i];
    EXPECT_EQ(Text(printer, "port"), expected[i].port);
    EXPECT_EQ(Text(printer, "serial"), expected[i].serial);
    ASSERT_NE(printer.Member("ours"), nullptr);
    EXPECT_EQ(printer.Member("ours")->boolean, expected[i].ours);
    // rfind at position 0 equal to 0 means the id starts with this prefix.
    EXPECT_EQ(Text(printer, "instance_id").rfind("USB\\VID_", 0), 0U);
    // A file stands in for the device: it takes no request for its device id.
    EXPECT_EQ(Text(printer, "ieee1284_id"), "<null>");
    EXPECT_EQ(Text(printer, "error"), "<null>");
  }
}

TEST_F(ConsoleTest, PortChoosesThePrinterAndAllSendsToEvery) {
  const std::string first = Attach(fake::Ours(1, "A"));
  const std::string second = Attach(fake::Ours(2, "B"));
  const std::string third = Attach(fake::Ours(3, "C"));
  const std::string image = Image(2 * kChunk + 5);
  const std::string name = WriteImage(image);

  // A lower-case port name still selects USB002, and the other two sinks stay empty.
  const RunResult one = Cli({"--port", "usb002", name});
  EXPECT_EQ(one.exitCode, kSent) << one.out << one.err;
  EXPECT_TRUE(ReadFile(second) == image);
  EXPECT_EQ(ReadFile(first).size(), 0U);
  EXPECT_EQ(ReadFile(third).size(), 0U);
  // The --port=VALUE form, naming a port nothing is attached to, gives the no-printer status.
  const RunResult none = Cli({"--port=USB009", name});
  EXPECT_EQ(none.exitCode, kNoPrinter) << none.err;

  // Empties the sinks so the --all check is not satisfied by the single-port send before it.
  for (const std::string& sink : {first, second, third}) harness::WriteFile(sink, "");
  const RunResult all = Cli({"--all", "--json", name});
  EXPECT_EQ(all.exitCode, kSent) << all.out << all.err;
  for (const std::string& sink : {first, second, third}) {
    EXPECT_TRUE(ReadFile(sink) == image) << sink;
  }
  // --all with --json writes one result line per printer, in port order, each with the full size
  // sent and status 0.
  const std::vector<json_reader::Value> results = JsonLines(all.out);
  ASSERT_EQ(results.size(), 3U) << all.out;
  const char* ports[] = {"USB001", "USB002", "USB003"};
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(Text(results[i], "type"), "result");
    EXPECT_EQ(Text(results[i], "port"), ports[i]);
    EXPECT_EQ(Text(results[i], "outcome"), "sent");
    EXPECT_EQ(Text(results[i], "sent"), std::to_string(image.size()));
    EXPECT_EQ(Text(results[i], "status"), "0");
  }
}

TEST_F(ConsoleTest, ADryRunWritesNothing) {
  const std::string sink = Attach(fake::Ours(1));
  // One chunk and a byte: the dry run reports this as the total while sent stays 0 and the sink
  // stays empty.
  const RunResult run = Cli({"--dry-run", "--json", WriteImage(Image(kChunk + 1))});
  EXPECT_EQ(run.exitCode, kSent) << run.out << run.err;
  EXPECT_EQ(ReadFile(sink).size(), 0U);
  const std::vector<json_reader::Value> results = JsonLines(run.out);
  ASSERT_EQ(results.size(), 1U) << run.out;
  EXPECT_EQ(Text(results[0], "outcome"), "dry-run");
  EXPECT_EQ(Text(results[0], "sent"), "0");
  EXPECT_EQ(Text(results[0], "total"), std::to_string(kChunk + 1));
}

// Another program holds the printer open without sharing it, as the spooler does while it
// prints: the list and the send say so, and nothing is written.
TEST_F(ConsoleTest, APrinterAnotherProgramHoldsIsSaidToBeHeld) {
  const fake::Printer printer = fake::Ours(1);
  const std::string sink = Attach(printer);
  const std::string image = WriteImage(Image(kChunk));
  // The script prints the printer's device path on the first line of its output.
  const RunResult path = harness::Run(
      {TAVI_SOURCE_DIR "/tools/printer.sh", "path", fake::InstanceIdOf(printer)}, kRunMs);
  ASSERT_EQ(path.exitCode, 0);
  std::string devicePath = path.out.substr(0, path.out.find('\n'));
  Background holder;
  const std::string log = m_folder + "/holder.log";
  // The driver's hold mode opens the device without sharing and keeps it for 60000 ms, writing
  // held=1 to its log once it has it.
  ASSERT_TRUE(holder.Start({"wine", TAVI_X64_DIR "/tavi_driver.exe", "hold", devicePath, "60000"},
                           m_folder, log));
  // Polls for up to 200 × 50 ms, ten seconds, until the holder says it has the device.
  for (int i = 0; i < 200 && ReadFile(log).find("held=1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(ReadFile(log).find("held=1"), std::string::npos) << ReadFile(log);

  const RunResult list = Cli({"--list", "--json"});
  const std::optional<json_reader::Value> document = json_reader::Reader(list.out).Document();
  ASSERT_TRUE(document.has_value()) << list.out;
  const json_reader::Value& listed = document->Member("printers")->items.at(0);
  ASSERT_NE(listed.Member("error"), nullptr);
  // The listing carries the Windows error's name in an error object instead of failing the whole
  // list.
  EXPECT_EQ(Text(*listed.Member("error"), "name"), "ERROR_SHARING_VIOLATION") << list.out;
  const RunResult text = Cli({"--list"});
  EXPECT_NE(text.out.find("USB001"), std::string::npos);
  EXPECT_GT(text.out.size(), list.out.find('\n')) << text.out;

  const RunResult send = Cli({"--json", image});
  EXPECT_EQ(send.exitCode, kDeviceNotOpened) << send.out << send.err;
  const std::vector<json_reader::Value> results = JsonLines(send.out);
  ASSERT_EQ(results.size(), 1U) << send.out;
  EXPECT_EQ(Text(results[0], "outcome"), "device-not-opened");
  EXPECT_EQ(Text(*results[0].Member("error"), "name"), "ERROR_SHARING_VIOLATION");
  EXPECT_EQ(ReadFile(sink).size(), 0U);
  // The lines for a person: the system's reason and what to do, one more than the message.
  EXPECT_GE(std::count(send.err.begin(), send.err.end(), '\n'), 3) << send.err;
  holder.Kill();
}

// One Ctrl-C: the chunk in flight completes, the send stops with the send's failure status and
// says how much went out, which is what the printer received.
TEST_F(ConsoleTest, CtrlCStopsTheSendAfterItsChunk) {
  // The printer is a FIFO, so the program's writes only go through as the test drains it, which
  // keeps the send running when the signal arrives.
  PipePrinter pipe(m_folder + "/printer.fifo");
  ASSERT_TRUE(pipe.Ready());
  ASSERT_TRUE(m_printers.Attach(fake::Ours(1), m_folder + "/printer.fifo"));
  // Thirty-two chunks, far more than the two drained before the interrupt.
  const std::string image = Image(32 * kChunk);
  const std::string name = WriteImage(image);
  Background program;
  const std::string log = m_folder + "/program.log";
  ASSERT_TRUE(program.Start({"wine", kProgram, "--json", name}, m_folder, log, kEnglish));
  // Waits until the program has begun writing, so the interrupt lands during the send and not
  // before it.
  ASSERT_TRUE(pipe.WaitWritten(std::chrono::seconds(30))) << ReadFile(log);
  std::string received = pipe.Drain(2 * kChunk, std::chrono::seconds(5));
  // The program's own process alone, as one Ctrl-C reaches it.
  ASSERT_EQ(kill(program.Pid(), SIGINT), 0);
  // After the signal, takes whatever the program still writes, up to the whole image, within three
  // seconds.
  received += pipe.Drain(image.size(), std::chrono::seconds(3));
  ASSERT_TRUE(program.WaitExit(30000)) << ReadFile(log);
  EXPECT_EQ(program.ExitCode(), kSendFailed) << ReadFile(log);
  EXPECT_LT(received.size(), image.size());
  // A count that is not a multiple of kChunk would mean a chunk stopped partway.
  EXPECT_EQ(received.size() % kChunk, 0U) << "a chunk was cut short";
  // What arrived must be the image's prefix, with no chunk repeated or skipped.
  EXPECT_TRUE(received == image.substr(0, received.size()));
  const std::string out = ReadFile(log);
  EXPECT_NE(out.find("\"outcome\": \"stopped\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"sent\": " + std::to_string(received.size())), std::string::npos) << out;
  // The person's line gives progress as sent / total, for example 131072 / 2097152 after two
  // chunks.
  EXPECT_NE(out.find(std::to_string(received.size()) + " / " + std::to_string(image.size())),
            std::string::npos)
      << out;
}

// The same commands in Chinese and in English: the same statuses and results, each line in its
// language, and standard output a pipe of UTF-8 JSON Lines whatever the file's name.
TEST_F(ConsoleTest, ChineseAndEnglishGiveTheSameStatuses) {
  const std::string sink = Attach(fake::Ours(1));
  const std::string image = Image(kChunk + 3);
  // A file name with CJK and Latin-1 letters checks that arguments and JSON survive non-ASCII
  // names in both locales.
  const std::string name = WriteImage(image, "固件 ü.acl");
  // The program's success message converted to UTF-8, which the Chinese run must report word for
  // word.
  const std::string chineseSent = harness::Utf8(transfer::kMsgSent);
  for (const auto* env : {&kChinese, &kEnglish}) {
    const bool chinese = env == &kChinese;
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    // Each language's round starts with an empty sink, so the English send is checked on its own.
    harness::WriteFile(sink, "");
    const RunResult sent = Cli({"--json", name}, *env);
    EXPECT_EQ(sent.exitCode, kSent) << sent.err;
    EXPECT_TRUE(ReadFile(sink) == image);
    const std::vector<json_reader::Value> results = JsonLines(sent.out);
    ASSERT_EQ(results.size(), 1U) << sent.out;
    EXPECT_EQ(Text(results[0], "outcome"), "sent");
    const std::string message = Text(results[0], "message");
    // The message equals the Chinese text in the Chinese run only, and is pure ASCII in the
    // English run only.
    EXPECT_EQ(message == chineseSent, chinese) << message;
    EXPECT_EQ(Ascii(message), !chinese) << message;
    EXPECT_EQ(sent.err.find(chineseSent) != std::string::npos, chinese) << sent.err;

    const RunResult none = Cli({"--port", "USB007", "--json", name}, *env);
    EXPECT_EQ(none.exitCode, kNoPrinter) << none.err;
    // Standard error is ASCII exactly when the locale is English.
    EXPECT_EQ(Ascii(none.err), !chinese) << none.err;
    // Even without a printer, JSON mode writes exactly one line to standard output.
    EXPECT_EQ(JsonLines(none.out).size(), 1U) << none.out;
  }
}

}  // namespace
