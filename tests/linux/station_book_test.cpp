// The station's book of printers: each plug served once, again only after a listing without it,
// whatever the node's name, and nothing new once it is closed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/station_book.h"
#include "linux/terminal/printer_list.h"

namespace {

struct Step {
  enum class Kind { kListing, kEnded, kClose } kind;
  std::vector<std::string> plugs;  // listed, or the one whose send ended
  std::vector<std::string> fresh;  // what a listing starts
  std::size_t serving;             // after the step
};

Step Listing(std::vector<std::string> plugs, std::vector<std::string> fresh, std::size_t serving) {
  return {Step::Kind::kListing, std::move(plugs), std::move(fresh), serving};
}
Step Ended(const std::string& plug, std::size_t serving) {
  return {Step::Kind::kEnded, {plug}, {}, serving};
}
Step Close(std::size_t serving) { return {Step::Kind::kClose, {}, {}, serving}; }

struct Story {
  const char* name;
  std::vector<Step> steps;
};

// Plugs as the platform spells them: the interface's path and the device's number on the bus.
const char kA[] = "/sys/devices/usb1/1-1/1-1:1.0#5";
const char kAReplugged[] = "/sys/devices/usb1/1-1/1-1:1.0#6";
const char kB[] = "/sys/devices/usb1/1-2/1-2:1.0#7";
const char kC[] = "/sys/devices/usb1/1-3/1-3:1.0#8";

const Story kStories[] = {
    {"ServedOnceWhileItStays",
     {Listing({kA}, {kA}, 1), Listing({kA}, {}, 1), Ended(kA, 0), Listing({kA}, {}, 0)}},
    {"ServedAgainAfterAListingWithoutIt",
     {Listing({kA}, {kA}, 1), Ended(kA, 0), Listing({}, {}, 0), Listing({kA}, {kA}, 1)}},
    // The same node and port, a new number on the bus: the printer was plugged in again between
    // two listings.
    {"ReplugBetweenListings",
     {Listing({kA}, {kA}, 1), Ended(kA, 0), Listing({kAReplugged}, {kAReplugged}, 1)}},
    {"ComeOneAfterAnotherAndTwoAtOnce",
     {Listing({kA}, {kA}, 1), Listing({kA, kB}, {kB}, 2), Listing({kA, kB, kC}, {kC}, 3),
      Ended(kB, 2), Ended(kA, 1), Ended(kC, 0), Listing({}, {}, 0),
      Listing({kB, kC}, {kB, kC}, 2)}},
    // Unplugged during its send: the send fails and ends, and the next plug is served.
    {"GoneWhileServed",
     {Listing({kA}, {kA}, 1), Listing({}, {}, 1), Ended(kA, 0), Listing({kA}, {kA}, 1)}},
    // Missing from one listing during its send and back at the next: the same plug, served once.
    {"AwayAndBackWhileServed",
     {Listing({kA}, {kA}, 1), Listing({}, {}, 1), Listing({kA}, {}, 1), Ended(kA, 0),
      Listing({kA}, {}, 0)}},
    {"ClosedTakesNothingNew",
     {Listing({kA}, {kA}, 1), Close(1), Listing({kA, kB}, {}, 1), Ended(kA, 0),
      Listing({kB}, {}, 0)}},
    {"EndOfAnUnknownPlugChangesNothing", {Ended(kA, 0), Listing({kA}, {kA}, 1)}},
};

class StationBookTest : public ::testing::TestWithParam<Story> {};

TEST_P(StationBookTest, ServesEachPlugOnce) {
  cli::StationBook book;
  std::size_t index = 0;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    switch (step.kind) {
      case Step::Kind::kListing: {
        std::vector<cli::Sighting<terminal::Printer>> present;
        for (const std::string& plug : step.plugs) {
          terminal::Printer printer;
          printer.node = L"/dev/usb/lp0";  // the same name for every plug
          present.push_back({plug, printer});
        }
        std::vector<std::string> fresh;
        for (const cli::Sighting<terminal::Printer>& sighting : book.Listed(present)) {
          fresh.push_back(sighting.plug);
        }
        EXPECT_EQ(fresh, step.fresh);
        break;
      }
      case Step::Kind::kEnded:
        book.Ended(step.plugs.at(0));
        break;
      case Step::Kind::kClose:
        book.Close();
        break;
    }
    EXPECT_EQ(book.Serving(), step.serving);
  }
}

INSTANTIATE_TEST_SUITE_P(Stories, StationBookTest, ::testing::ValuesIn(kStories),
                         [](const auto& story) { return std::string(story.param.name); });

}  // namespace
