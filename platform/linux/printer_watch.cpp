/*
 * Waits on a single poll over the stop, wake and device-event descriptors, working out the time
 * left again on each pass so interrupted or quiet passes still end on time. A separate tracker
 * records when a refusing node, keyed by path and inode, was first seen, giving each fresh node a
 * grace period.
 */
#include "platform/linux/printer_watch.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform::linux_os {

Wake PrinterWatch::Wait(std::chrono::milliseconds within) {
  using std::chrono::steady_clock;
  m_events.clear();
  const steady_clock::time_point until = steady_clock::now() + within;
  for (;;) {
    // Rounding up keeps 0.3 ms left from becoming a zero timeout that spins; the count is clamped
    // to poll's int range.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - steady_clock::now());
    const int timeout = left.count() <= 0        ? 0
                        : left.count() > INT_MAX ? INT_MAX
                                                 : static_cast<int>(left.count());
    // A negative descriptor is left out by poll: no socket, or no stop or wake descriptor.
    pollfd watched[3] = {{m_stopFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}, {m_socket.Fd(), POLLIN, 0}};
    const int ready = poll(watched, 3, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Wake::kTimeout;
    // When several are ready, stop wins over wake, and wake over device events.
    if (watched[0].revents != 0) return Wake::kStop;
    if (watched[1].revents != 0) return Wake::kWoken;
    DeviceEventSocket::Drained drained = m_socket.Drain();
    // A drain with nothing to report loops back to poll with the time left.
    if (drained.lost || !drained.events.empty()) {
      m_events = std::move(drained.events);
      return Wake::kDevices;
    }
  }
}

bool NodeSettling::StillSettling(const std::string& node) {
  struct stat status = {};
  // A missing node counts as inode 0: the kernel lists the device a moment before its node.
  const bool present = stat(node.c_str(), &status) == 0;
  if (present && access(node.c_str(), W_OK) == 0) return false;
  if (present && errno != EACCES && errno != EPERM) return false;
  if (!present && errno != ENOENT) return false;
  const auto now = std::chrono::steady_clock::now();
  // emplace keeps the first time for a path and inode already seen: with 3000 ms, a node first
  // refused at t=0 still settles at 2999 ms.
  const auto seen = m_firstSeen.emplace(std::make_pair(node, present ? status.st_ino : 0), now);
  return now - seen.first->second < m_settleTime;
}

}  // namespace platform::linux_os
