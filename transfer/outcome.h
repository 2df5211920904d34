// How one run of the Upgrade command ended: the value that every front end turns into its box,
// line or exit status through tables keyed by it.
#pragma once

namespace transfer {

enum class Outcome {
  kNoFile,           // the path was empty
  kNoDevice,         // no printer with the wanted identifiers gave a port name
  kDeviceNotOpened,  // its device path did not open, or another instance is sending to it
  kFileNotOpened,    // the firmware file did not open, or is not a file of a file system
  kNoMemory,         // the chunk buffer, or other memory, could not be had
  kSendFailed,       // a chunk was not written in full
  kSent,             // every chunk was written in full
  kFileError,        // taking the file's length or reading it failed, or its reads broke its length
  kStopped,          // the front end asked to stop; the chunk in flight was completed
};

// The message the user is told, or null for kFileError, whose text is the file error's own.
const wchar_t* MessageOf(Outcome outcome);

}  // namespace transfer
