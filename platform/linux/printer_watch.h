// Waiting for printers to come or go without keeping the processor awake: one poll(2) over the
// kernel's device events and a stop descriptor, with a timeout for the rescan of sysfs that
// catches what no event told (lost in a burst, or a system or test bed that sends none).
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "platform/linux/device_events.h"

namespace platform::linux_os {

// How often the printers are listed afresh while waiting, whatever the events say.
inline constexpr std::chrono::milliseconds kRescanInterval{2000};

enum class Wake {
  kDevices,  // a printer's event came, or events were lost: list the printers now
  kTimeout,  // the time given passed: list the printers now
  kStop,     // the stop descriptor is readable
  kWoken,    // the wake descriptor is readable
};

class PrinterWatch {
 public:
  // `stopFd` (-1: none) is readable once the wait is to end; `wakeFd` (-1: none) when the caller
  // has something else to do, such as a send that ended. Neither is ever read here.
  explicit PrinterWatch(int stopFd, int wakeFd = -1) : m_stopFd(stopFd), m_wakeFd(wakeFd) {}
  PrinterWatch(const PrinterWatch&) = delete;
  PrinterWatch& operator=(const PrinterWatch&) = delete;

  // Blocks until one of the wakes; events of other devices are read and slept through.
  Wake Wait(std::chrono::milliseconds within = kRescanInterval);
  // The events of the last kDevices wake; empty when they were lost.
  const std::vector<DeviceEvent>& Events() const { return m_events; }
  // Whether the kernel's events are heard at all.
  bool HearsEvents() const { return m_socket.Fd() >= 0; }

 private:
  DeviceEventSocket m_socket;
  int m_stopFd;
  int m_wakeFd;
  std::vector<DeviceEvent> m_events;
};

// How long a node the kernel has just made may refuse this user: the kernel tells of a node
// before the device manager has given it its group and access list.
inline constexpr std::chrono::milliseconds kSettleTime{3000};
// How soon to look again at a node still settling.
inline constexpr std::chrono::milliseconds kSettleRetry{100};

// Tells a node's EACCES in its first moments, which deserves another look, from a verdict.
class NodeSettling {
 public:
  explicit NodeSettling(std::chrono::milliseconds settleTime = kSettleTime)
      : m_settleTime(settleTime) {}

  // True while `node` is missing or refuses to be opened for writing (EACCES, EPERM) and this
  // object first saw it less than the settling time ago; a node made anew (another inode) settles
  // anew. False when it can be opened, or when an open is to give the verdict.
  bool StillSettling(const std::string& node);

 private:
  std::chrono::milliseconds m_settleTime;
  std::map<std::pair<std::string, ino_t>, std::chrono::steady_clock::time_point> m_firstSeen;
};

}  // namespace platform::linux_os
