// The firmware file as the terminal program checks it before any printer is looked for.
#pragma once

#include <string>

namespace terminal {

// A regular file of no bytes: there is nothing to send, and a printer sent nothing would be said
// to be upgrading. A pipe or a device, which reports no bytes either, is left to the send.
bool EmptyImage(const std::string& path);

// The errno of opening `path` for reading, or 0 when it opens (it is closed again at once): for
// a wait, which is not to end in a file that could never be sent.
int ImageOpenError(const std::string& path);

// What the user is told of an empty image at `path`, in a line after the program's name.
std::string EmptyImageMessage(const std::string& path);

}  // namespace terminal
