// One send, of either program, reads sysfs's printers once: the listing that the choice and the
// Upgrade command's lookups all go over.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "linux/runner/runner.h"
#include "cli/options.h"
#include "linux/terminal/console.h"
#include "cli/exit_status.h"
#include "linux/terminal/send.h"
#include "platform/linux/linux_platform.h"
#include "tests/linux/sysfs_tree.h"
#include "tests/printers/fake_printer.h"
#include "tests/unit/test_support.h"

namespace {

using platform::linux_os::LinuxPlatform;
using platform::linux_os::Roots;
using sysfs_tree::Tree;

constexpr std::size_t kImageBytes = 3 * 65536 + 5;

// Reads the whole file in binary so that a printer node's contents can be compared byte for byte
// with the image.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One case of the terminal's send: `received` runs parallel to `printers`, so entry i says whether
// printer i's node should hold the whole image afterwards.
struct OneSend {
  const char* name;
  std::vector<fake::Printer> printers;
  std::vector<const char*> arguments;  // IMAGE: the image's path
  int status;
  std::vector<bool> received;  // by printer: whether it took the image
};
// Lets gtest name the case, rather than dump its bytes, when an expectation fails.
void PrintTo(const OneSend& c, std::ostream* out) { *out << c.name; }

// FirstOfOurs serves only the first printer, `--port USB001` only the second, and `--all` both; a
// printer that is not ours leaves nothing to choose, so the send returns kNoPrinter and the node
// stays without the image.
const OneSend kSends[] = {
    {"FirstOfOurs", {fake::Ours(0), fake::Ours(1)}, {"IMAGE"}, cli::kSent, {true, false}},
    {"ByPort",
     {fake::Ours(0), fake::Ours(1)},
     {"--port", "USB001", "IMAGE"},
     cli::kSent,
     {false, true}},
    {"All", {fake::Ours(0), fake::Ours(1)}, {"--all", "IMAGE"}, cli::kSent, {true, true}},
    {"NoneOfOurs", {fake::Other("04b8", "0005", 0, "EPS1")}, {"IMAGE"}, cli::kNoPrinter, {false}},
};

class SendListingTest : public ::testing::TestWithParam<OneSend> {};

// Builds a sysfs tree holding the case's printers and writes the image beside the device root. It
// runs the send and then checks that the printers were listed exactly once, whatever the arguments
// chose.
TEST_P(SendListingTest, TheTerminalsSendListsThePrintersOnce) {
  const OneSend& c = GetParam();
  Tree tree;
  for (const fake::Printer& printer : c.printers) tree.Add(printer);
  // Kept in the device root's parent, so the image is not among the device nodes in the tree.
  const std::string image = tree.dev() + "/../image.acl";
  const std::string bytes(kImageBytes, 'x');
  std::ofstream(image, std::ios::binary) << bytes;
  std::vector<const char*> argv = {"tavi_marlo"};
  for (const char* argument : c.arguments) {
    // The "IMAGE" placeholder becomes the image's path. `image` outlives `argv`, so the pointer
    // stays valid through parsing.
    argv.push_back(std::string(argument) == "IMAGE" ? image.c_str() : argument);
  }
  const cli::Arguments arguments = cli::ParseArguments(static_cast<int>(argv.size()), argv.data());
  const Roots roots{tree.sys(), tree.dev()};
  LinuxPlatform os(roots);
  terminal::Console console;

  EXPECT_EQ(terminal::Send(console, os, roots, arguments), c.status);

  // One listing per send, whether it picks the first printer, looks up a port or takes all of
  // them.
  EXPECT_EQ(os.Printers().Listings(), 1U);
  for (std::size_t i = 0; i < c.received.size(); ++i) {
    // Streaming `i` names the failing printer's index.
    EXPECT_EQ(ReadAll(tree.NodePath(c.printers[i].number)) == bytes, c.received[i]) << i;
  }
  EXPECT_EQ(os.OpenObjects(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Sysfs, SendListingTest, ::testing::ValuesIn(kSends),
                         test_support::ByName());

// The Upgrade command makes several lookups within one send, yet it still lists the printers only
// once.
TEST(SendListingTest, TheDialogsSendListsThePrintersOnce) {
  Tree tree;
  tree.Add(fake::Ours(0));
  tree.Add(fake::Ours(1));
  const std::string image = tree.dev() + "/../image.acl";
  const std::string bytes(kImageBytes, 'y');
  std::ofstream(image, std::ios::binary) << bytes;
  LinuxPlatform os(Roots{tree.sys(), tree.dev()});
  runner::Watcher watcher;

  // The Upgrade command's own lookups: the port lookup, the path lookup, a key for each.
  const cli::Report report = runner::RunUpgrade(os, image, watcher);

  EXPECT_EQ(report.outcome, transfer::Outcome::kSent);
  EXPECT_EQ(os.Printers().Listings(), 1U);
  EXPECT_EQ(ReadAll(tree.NodePath(0)), bytes);
  // The next send lists afresh, so that it sees the printers as they are then.
  runner::RunUpgrade(os, image, watcher);
  // The count reaches 2, so a listing is not kept from one send to the next.
  EXPECT_EQ(os.Printers().Listings(), 2U);
}

}  // namespace
