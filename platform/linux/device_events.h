// The kernel's device events that concern printers: what one uevent message says, and a netlink
// socket that hears the kernel's own messages. The kernel's rather than the device manager's:
// a service in a network namespace of its own (PrivateNetwork=) still hears the kernel, while the
// device manager's messages, sent in the host's namespace, never reach it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::linux_os {

struct DeviceEvent {
  enum class Action { kAdd, kRemove, kBind, kUnbind };
  enum class Kind {
    kPrinterNode,   // a usblp node, usbmisc/lpN
    kUsbDevice,     // a USB device, plugged in or out
    kUsbInterface,  // one of its interfaces, or a driver taking or leaving it
  };
  Action action = Action::kAdd;
  Kind kind = Kind::kPrinterNode;
  std::string devicePath;  // DEVPATH: below /sys, "/devices/.../usbmisc/lp0"
  std::string node;        // DEVNAME, below /dev ("usb/lp0"); empty when the message has none
  unsigned number = 0;     // N of lpN, for a printer node
};

// One kernel message as the socket delivers it: "ACTION@DEVPATH", then "KEY=VALUE" fields, each
// ended by a NUL. The event it reports, or none: a message of another subsystem or action, a
// device manager's message (which begins "libudev"), or one that is malformed (a field missing,
// or the header and the fields disagreeing).
std::optional<DeviceEvent> ParseUevent(const char* data, std::size_t size);

// A netlink socket on the kernel's uevent group, not blocking, closed on exec. The system may
// refuse it (a sandbox without netlink, a kernel without it): then Fd() is -1 and the caller goes
// on by rescanning sysfs alone.
class DeviceEventSocket {
 public:
  DeviceEventSocket();
  ~DeviceEventSocket();
  DeviceEventSocket(const DeviceEventSocket&) = delete;
  DeviceEventSocket& operator=(const DeviceEventSocket&) = delete;

  int Fd() const { return m_fd; }
  // The errno of the socket's failure to open, or to be read; 0 while it hears.
  int Error() const { return m_error; }

  struct Drained {
    std::vector<DeviceEvent> events;
    // The socket's buffer overflowed: events were lost, and only a rescan can tell what they said.
    bool lost = false;
  };
  // Every message waiting, without blocking: the events of those the kernel sent, in order.
  // Messages from any other sender are dropped, so that no local process can make one up.
  Drained Drain();

 private:
  int m_fd = -1;
  int m_error = 0;
};

}  // namespace platform::linux_os
