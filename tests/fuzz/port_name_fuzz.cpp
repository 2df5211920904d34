// The lookups over a device-setup service and registry of any content: instance identifiers and
// device paths of any text and length, port number values of any type and size. A found port
// name is "USB" and a number, the path lookup finds an interface of that name, and every set, key
// and heap block is released.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

#include "discovery/path_lookup.h"
#include "discovery/port_lookup.h"
#include "discovery/port_name.h"
#include "platform/linux/utf8.h"
#include "platform/memory/memory_platform.h"
#include "platform/usbprint.h"
#include "tests/fuzz/fields.h"
#include "transfer/printer_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  platform::memory::MemoryPlatform os;
  const int devices = in.ConsumeIntegralInRange(0, 3);
  for (int d = 0; d < devices; ++d) {
    const std::wstring id = platform::linux_os::WideFromUtf8(in.ConsumeRandomLengthString(700));
    std::wstring path = platform::DevicePathOf(id);
    if (in.ConsumeBool())
      path = platform::linux_os::WideFromUtf8(in.ConsumeRandomLengthString(400));
    platform::memory::Device device;
    device.instanceId = id;
    platform::memory::DeviceInterface deviceInterface;
    deviceInterface.devicePath = path;
    device.interfaces.push_back(deviceInterface);
    os.setup.devices.push_back(device);
    const DWORD type = in.ConsumeBool() ? REG_DWORD : in.ConsumeIntegral<DWORD>();
    os.setup.SetValue(platform::InterfaceKeyOf(path), platform::kPortNumberValue,
                      platform::RegistryValue::Bytes(
                          type, in.ConsumeBytes<BYTE>(in.ConsumeIntegralInRange(0, 9))));
  }
  const std::wstring portName =
      discovery::FindPortName(os, transfer::kProductId, transfer::kVendorId);
  if (!portName.empty()) {
    if (portName.compare(0, 3, L"USB") != 0) fuzz::Broken();
    wchar_t devicePath[discovery::kDevicePathChars];
    if (!discovery::FindDevicePath(os, portName.c_str(), devicePath)) fuzz::Broken();
    wchar_t again[16];
    if (!discovery::PortNameOfInterface(os, devicePath, discovery::Dot4Exclusion::BeforeOpeningKey,
                                        again) ||
        std::wcscmp(again, portName.c_str()) != 0) {
      fuzz::Broken();
    }
  }
  if (os.OpenDeviceSets() != 0 || os.OpenKeys() != 0 || os.liveHeapBlocks != 0 ||
      os.heapOverruns != 0) {
    fuzz::Broken();
  }
  return 0;
}
