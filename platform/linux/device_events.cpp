/*
 * Turns the kernel's uevent messages into DeviceEvent values and reads them from a netlink socket.
 * ParseUevent checks the header "ACTION@DEVPATH" against the ACTION and DEVPATH fields that
 * ReadFields splits out. It maps the action through ActionNamed and keeps only usbmisc printer
 * nodes, numbered by PrinterNumber, and USB devices or interfaces. DeviceEventSocket opens and
 * binds the socket at construction, and Drain empties it without blocking and parses what the
 * kernel sent. A read error in Drain closes the socket for good; after that Fd() is -1.
 */
#include "platform/linux/device_events.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace platform::linux_os {
namespace {

// The kernel's multicast group for uevents; the device manager's messages go to another.
constexpr unsigned kKernelGroup = 1;
// Room enough for a burst while the program is busy elsewhere; the system may grant less.
constexpr int kReceiveBuffer = 1 << 20;
// The kernel's messages stay within a few KiB (its environment buffer is 2 KiB).
constexpr std::size_t kMessageBytes = 8192;
// The length is given so that the trailing NUL belongs to the prefix: built from the literal
// alone, the view would stop at the NUL and hold seven bytes.
constexpr std::string_view kDeviceManagerPrefix("libudev\0", 8);

// Views into the message buffer, valid only while it lives, which is why ParseUevent copies what
// it keeps. The flags tell an absent field from one with an empty value, and a repeated key keeps
// its last value.
struct Fields {
  std::string_view action;
  std::string_view devicePath;
  std::string_view subsystem;
  std::string_view devType;
  std::string_view node;
  bool hasAction = false;
  bool hasDevicePath = false;
};

// Each "KEY=VALUE" after the header; the last may lack its NUL.
Fields ReadFields(std::string_view rest) {
  Fields fields;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos) continue;
    // The split is at the first '=', so a value may contain '='. For example, "DEVNAME=usb/lp0"
    // gives key "DEVNAME" and value "usb/lp0".
    const std::string_view key = field.substr(0, equals);
    const std::string_view value = field.substr(equals + 1);
    if (key == "ACTION") {
      fields.action = value;
      fields.hasAction = true;
    } else if (key == "DEVPATH") {
      fields.devicePath = value;
      fields.hasDevicePath = true;
    } else if (key == "SUBSYSTEM") {
      fields.subsystem = value;
    } else if (key == "DEVTYPE") {
      fields.devType = value;
    } else if (key == "DEVNAME") {
      fields.node = value;
    }
  }
  return fields;
}

std::optional<DeviceEvent::Action> ActionNamed(std::string_view name) {
  if (name == "add") return DeviceEvent::Action::kAdd;
  if (name == "remove") return DeviceEvent::Action::kRemove;
  if (name == "bind") return DeviceEvent::Action::kBind;
  if (name == "unbind") return DeviceEvent::Action::kUnbind;
  return std::nullopt;
}

// N of a device path's last name "lpN": usbmisc also holds other nodes (hiddevN).
std::optional<unsigned> PrinterNumber(std::string_view devicePath) {
  // For example, "/devices/.../usbmisc/lp12" has the last name "lp12" and gives 12. "lp" alone,
  // "hiddev0" and "lp1a" give none, while "lp007" gives 7.
  const std::size_t slash = devicePath.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? devicePath : devicePath.substr(slash + 1);
  // lp and at most nine digits: any such N fits.
  if (name.size() < 3 || name.size() > 11 || name.substr(0, 2) != "lp") return std::nullopt;
  unsigned number = 0;
  for (const char digit : name.substr(2)) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(digit - '0');
  }
  return number;
}

}  // namespace

std::optional<DeviceEvent> ParseUevent(const char* data, std::size_t size) {
  const std::string_view message(data, size);
  if (message.substr(0, kDeviceManagerPrefix.size()) == kDeviceManagerPrefix) return std::nullopt;
  const std::size_t headerEnd = message.find('\0');
  if (headerEnd == std::string_view::npos) return std::nullopt;
  const std::string_view header = message.substr(0, headerEnd);
  const std::size_t at = header.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  const Fields fields = ReadFields(message.substr(headerEnd + 1));
  // The header must repeat the fields exactly. So "add@/devices/x" with ACTION=remove, or with no
  // DEVPATH field, is dropped, as is a path not beginning with '/'.
  if (!fields.hasAction || !fields.hasDevicePath || fields.action != header.substr(0, at) ||
      fields.devicePath != header.substr(at + 1) || fields.devicePath.empty() ||
      fields.devicePath.front() != '/') {
    return std::nullopt;
  }
  const std::optional<DeviceEvent::Action> action = ActionNamed(fields.action);
  if (!action) return std::nullopt;

  DeviceEvent event;
  event.action = *action;
  // Copies out of the caller's buffer, so the event outlives it; node stays empty when there was
  // no DEVNAME.
  event.devicePath = std::string(fields.devicePath);
  event.node = std::string(fields.node);
  // bind and unbind of a printer node are dropped, so only its add and remove reach the caller.
  if (fields.subsystem == "usbmisc") {
    const std::optional<unsigned> number = PrinterNumber(fields.devicePath);
    if (!number ||
        (*action != DeviceEvent::Action::kAdd && *action != DeviceEvent::Action::kRemove)) {
      return std::nullopt;
    }
    event.kind = DeviceEvent::Kind::kPrinterNode;
    event.number = *number;
  } else if (fields.subsystem == "usb" && fields.devType == "usb_device") {
    event.kind = DeviceEvent::Kind::kUsbDevice;
  } else if (fields.subsystem == "usb" && fields.devType == "usb_interface") {
    event.kind = DeviceEvent::Kind::kUsbInterface;
  } else {
    return std::nullopt;
  }
  return event;
}

DeviceEventSocket::DeviceEventSocket() {
  m_fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
  if (m_fd < 0) {
    m_error = errno;
    return;
  }
  setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof(kReceiveBuffer));
  sockaddr_nl address = {};
  address.nl_family = AF_NETLINK;
  address.nl_groups = kKernelGroup;
  // On failure the socket is closed and m_fd reset, so Fd() reports -1 and Drain reads nothing;
  // m_error keeps the errno of whichever step failed.
  if (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    m_error = errno;
    close(m_fd);
    m_fd = -1;
  }
}

// Drain may already have closed the descriptor and set it to -1, hence the check.
DeviceEventSocket::~DeviceEventSocket() {
  if (m_fd >= 0) close(m_fd);
}

DeviceEventSocket::Drained DeviceEventSocket::Drain() {
  Drained drained;
  // A message longer than this arrives with MSG_TRUNC set and is skipped below rather than parsed
  // in part.
  char buffer[kMessageBytes];
  while (m_fd >= 0) {
    sockaddr_nl sender = {};
    iovec part = {buffer, sizeof(buffer)};
    msghdr message = {};
    message.msg_name = &sender;
    message.msg_namelen = sizeof(sender);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    const ssize_t got = recvmsg(m_fd, &message, MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EINTR) continue;
      // The overflow is noted and reading goes on, taking the messages still queued.
      if (errno == ENOBUFS) {
        drained.lost = true;
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      // A socket that cannot be read would wake every wait at once: it is given up, and the
      // rescans go on alone.
      m_error = errno;
      close(m_fd);
      m_fd = -1;
      drained.lost = true;
      break;
    }
    // The kernel's port is 0; no process can send from it.
    if (message.msg_namelen < sizeof(sender) || sender.nl_family != AF_NETLINK ||
        sender.nl_pid != 0 || (message.msg_flags & MSG_TRUNC) != 0) {
      continue;
    }
    if (std::optional<DeviceEvent> event = ParseUevent(buffer, static_cast<std::size_t>(got))) {
      drained.events.push_back(std::move(*event));
    }
  }
  return drained;
}

}  // namespace platform::linux_os
