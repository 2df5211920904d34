// How one send ended, as a front end tells it: the Upgrade command's outcome with what the
// system said.
#pragma once

#include <cstdint>
#include <string>

#include "transfer/outcome.h"

namespace cli {

struct Report {
  transfer::Outcome outcome = transfer::Outcome::kNoFile;
  std::string message;  // UTF-8, in the language spoken: the outcome's message, or the file error's
  // For kDeviceNotOpened and kFileNotOpened: the system's error code of the open that failed and
  // the name it was given (0 and empty when the open was refused before the system was asked).
  int openError = 0;
  std::string openedName;
  // How far the send came.
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
};

}  // namespace cli
