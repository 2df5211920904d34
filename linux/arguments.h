// The terminal form's command line.
#pragma once

#include <string>

namespace terminal {

struct Arguments {
  enum class Action { kUpgrade, kList, kHelp, kVersion, kUsageError };
  Action action = Action::kUpgrade;
  bool verbose = false;
  bool fileGiven = false;
  std::string file;
  std::string problem;  // what was wrong, for kUsageError
};

// Options may come before or after the file; "--" ends them. A second file, an unknown option or
// a file beside --list, --help or --version is a usage error.
Arguments ParseArguments(int argc, const char* const* argv);

// The usage text, its statuses taken from the status table.
std::string UsageText();

}  // namespace terminal
