// The limit of a driver command that names none, shared with the harness, whose limit for the
// driver's process lies beyond it: the driver is the one to give up, and to say why.
#pragma once

namespace driver {

constexpr unsigned long kDefaultWaitMs = 20000;

}  // namespace driver
