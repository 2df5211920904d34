// The in-memory world's reading of a fake printer: its device with the printing-support
// driver's interface, and the interface's parameters key as the description has them.
#pragma once

#include <optional>
#include <string>

#include "platform/memory/memory_setup.h"
#include "tests/printers/fake_printer.h"

namespace fake {

// Adds the printer to the world; gives its interface's device path.
inline std::wstring AddTo(platform::memory::SetupWorld& world, const Printer& printer) {
  const std::string id = InstanceIdOf(printer);
  const std::wstring path = world.AddPrinter(std::wstring(id.begin(), id.end()),
                                             printer.portRecord == PortRecord::kNumber
                                                 ? std::optional<DWORD>(printer.number)
                                                 : std::nullopt);
  world.devices.back().interfaces.back().linked = Held(printer);
  if (printer.portRecord == PortRecord::kNoValue) {
    world.registry[platform::memory::SetupWorld::ParametersKeyOf(path)];
  }
  return path;
}

}  // namespace fake
