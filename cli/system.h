// What a terminal program's system makes of the shared interface: its name, the texts that tell
// of the system's own ways (what names a printer, what it waits for), and the words for the
// system's error codes. Each system's program defines one and passes it on.
#pragma once

#include <string>

#include "cli/report.h"

namespace cli {

struct System {
  const char* program;  // the command's name, as a user types it
  // Texts to look up (Tr), each where the systems differ:
  const char* portMeaning;     // --port's meaning: what names a printer
  const char* missingPort;     // --port given no value; %s: the option as given
  const char* waitMeaning;     // --wait's meaning: what a printer comes to
  const char* dryRunMeaning;   // --dry-run's meaning: what is resolved
  const char* usageMeaning;    // exit status 2
  const char* description;     // what the program does; %s, %s: the vendor's and product's ids
  const char* desktopForm;     // a form of the command line beside the shared ones, or null
  const char* stoppedMeaning;  // a send stopped as asked
  const char* stationNote;     // what the station does
  const char* stationStopped;  // a station ended as asked
  // The system's error code of a failed open: its name ("EACCES"), empty where it has none, and
  // its text in the language spoken.
  std::string (*errorName)(int error);
  std::string (*errorText)(int error);
  // What the user can do about a send that ended so, in one line; empty where there is nothing.
  std::string (*advice)(const Report& report);
};

// A row's meaning: its own text, or the system's where the row takes that from the system.
template <typename Row>
const char* MeaningOf(const Row& row, const System& system) {
  return row.systemMeaning != nullptr ? system.*row.systemMeaning : row.meaning;
}

}  // namespace cli
