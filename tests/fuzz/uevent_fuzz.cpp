// Kernel device-event messages of any bytes, read as the event socket reads them: a reported
// event names a device path of the message, a printer node's number is its lpN, and the event
// written back as the kernel writes it reads back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/linux/device_events.h"
#include "tests/fuzz/fields.h"

namespace {

using platform::linux_os::DeviceEvent;

// Maps each action back to its message word; an action outside the four counts as broken.
const char* ActionName(DeviceEvent::Action action) {
  switch (action) {
    case DeviceEvent::Action::kAdd:
      return "add";
    case DeviceEvent::Action::kRemove:
      return "remove";
    case DeviceEvent::Action::kBind:
      return "bind";
    case DeviceEvent::Action::kUnbind:
      return "unbind";
  }
  fuzz::Broken();
}

// Rebuilds the message in the kernel's form: an "action@devpath" header, then NUL-ended KEY=value
// fields. A printer node gets SUBSYSTEM=usbmisc. Any other kind gets SUBSYSTEM=usb with DEVTYPE
// usb_device, or usb_interface for everything else. DEVNAME is added only when a node was read.
std::string Written(const DeviceEvent& event) {
  const std::string action = ActionName(event.action);
  std::string message = action + "@" + event.devicePath + '\0';
  message += "ACTION=" + action + '\0';
  message += "DEVPATH=" + event.devicePath + '\0';
  if (event.kind == DeviceEvent::Kind::kPrinterNode) {
    message += std::string("SUBSYSTEM=usbmisc") + '\0';
  } else {
    message += std::string("SUBSYSTEM=usb") + '\0';
    message += std::string("DEVTYPE=") +
               (event.kind == DeviceEvent::Kind::kUsbDevice ? "usb_device" : "usb_interface") +
               '\0';
  }
  if (!event.node.empty()) message += "DEVNAME=" + event.node + '\0';
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  // Passes size rather than stopping at a NUL, so the embedded NULs between fields are read.
  const std::optional<DeviceEvent> event = platform::linux_os::ParseUevent(message.data(), size);
  if (!event) return 0;
  // What was parsed must come from the message: an absolute path and a node that both occur in it.
  // An empty node always passes, since find of "" returns 0.
  if (event->devicePath.empty() || event->devicePath[0] != '/' ||
      message.find(event->devicePath) == std::string::npos ||
      message.find(event->node) == std::string::npos) {
    fuzz::Broken();
  }
  if (event->kind == DeviceEvent::Kind::kPrinterNode) {
    // For a printer node, the number must be the digits after "lp" in the path's last part; for
    // example, a path ending in lp3 needs number 3.
    const std::string name = event->devicePath.substr(event->devicePath.rfind('/') + 1);
    if (name.compare(0, 2, "lp") != 0 || std::stoul(name.substr(2)) != event->number) {
      fuzz::Broken();
    }
  }
  // Round trip: the rebuilt message must parse back to the same action, kind, path, node and
  // number.
  const std::string again = Written(*event);
  const std::optional<DeviceEvent> read =
      platform::linux_os::ParseUevent(again.data(), again.size());
  if (!read || read->action != event->action || read->kind != event->kind ||
      read->devicePath != event->devicePath || read->node != event->node ||
      read->number != event->number) {
    fuzz::Broken();
  }
  return 0;
}
