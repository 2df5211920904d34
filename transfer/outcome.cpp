/*
 * Turns each Upgrade outcome into the fixed message text for it, through one switch with one case
 * per enumerator.
 */
#include "transfer/outcome.h"

#include "transfer/messages.h"

namespace transfer {

const wchar_t* MessageOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNoFile:
      return kMsgNoFile;
    case Outcome::kNoDevice:
      return kMsgNoDevice;
    case Outcome::kDeviceNotOpened:
      return kMsgDeviceNotOpened;
    case Outcome::kFileNotOpened:
      return kMsgFileNotOpened;
    case Outcome::kNoMemory:
      return kMsgNoMemory;
    case Outcome::kSendFailed:
      return kMsgSendFailed;
    case Outcome::kSent:
      return kMsgSent;
    case Outcome::kStopped:
      return kMsgStopped;
    // kFileError falls out of the switch to the null return: the front end words it from the
    // result's failure.
    case Outcome::kFileError:
      break;
  }
  return nullptr;
}

}  // namespace transfer
