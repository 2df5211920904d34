// The emulated device-setup service and interface keys, as the Linux side and the unit tests
// share them, called in any order with records, sizes, indices and handles of any value: no call
// may write past a buffer it was given, and every set and key opened is closed again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/utf8.h"
#include "platform/memory/memory_platform.h"
#include "platform/usbprint.h"
#include "tests/fuzz/fields.h"

namespace {

using platform::memory::MemoryPlatform;

// Input bytes of any content become wide text through linux_os's WideFromUtf8, the conversion the
// Linux side uses.
std::wstring Text(FuzzedDataProvider& in, std::size_t longest) {
  return platform::linux_os::WideFromUtf8(in.ConsumeRandomLengthString(longest));
}

// The size field is either the record's true size or any 32-bit value, as the input chooses, and
// Reserved is one of 0 to 6.
template <typename Record>
Record RecordOf(FuzzedDataProvider& in) {
  Record record{};
  record.cbSize = in.ConsumeBool() ? sizeof(Record) : in.ConsumeIntegral<DWORD>();
  record.Reserved = in.ConsumeIntegralInRange<ULONG_PTR>(0, 6);
  return record;
}

// Puts up to three devices, each with up to two interfaces, in the emulated setup service. Each
// interface also gets a port number value of any type, with up to 8 bytes, under its key. Each
// device's instance-id lookup either succeeds or reports ERROR_GEN_FAILURE.
void World(FuzzedDataProvider& in, MemoryPlatform& os) {
  const int devices = in.ConsumeIntegralInRange(0, 3);
  for (int d = 0; d < devices; ++d) {
    platform::memory::Device device;
    device.instanceId = Text(in, 600);
    device.instanceIdError = in.ConsumeBool() ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
    const int interfaces = in.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < interfaces; ++i) {
      platform::memory::DeviceInterface deviceInterface;
      deviceInterface.devicePath = Text(in, 400);
      deviceInterface.linked = in.ConsumeBool();
      os.setup.SetValue(
          platform::InterfaceKeyOf(deviceInterface.devicePath), platform::kPortNumberValue,
          platform::RegistryValue::Bytes(in.ConsumeIntegral<DWORD>(), in.ConsumeBytes<BYTE>(8)));
      device.interfaces.push_back(deviceInterface);
    }
    os.setup.devices.push_back(device);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  MemoryPlatform os;
  World(in, os);
  std::vector<HDEVINFO> sets;
  std::vector<HKEY> keys;
  // Returns either a set really opened earlier or any integer cast to a handle, so calls on bogus
  // handles are tried too. With no set open yet, only a made-up handle is possible.
  const auto pickSet = [&]() -> HDEVINFO {
    if (sets.empty() || in.ConsumeBool())
      return reinterpret_cast<HDEVINFO>(in.ConsumeIntegral<ULONG_PTR>());
    return sets[in.ConsumeIntegralInRange<std::size_t>(0, sets.size() - 1)];
  };
  // Each pass consumes at least the byte that picks the call, so the loop always ends.
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0: {
        const HDEVINFO set = os.SetupDiGetClassDevsW(&platform::kUsbPrintInterfaceClass, nullptr,
                                                     nullptr, in.ConsumeIntegral<DWORD>());
        // Only sets actually opened are kept, to be picked later and destroyed at the end.
        if (set != INVALID_HANDLE_VALUE) sets.push_back(set);
        break;
      }
      case 1: {
        auto device = RecordOf<SP_DEVINFO_DATA>(in);
        // The index runs past the at most three devices, so the past-the-end path is reached as
        // well.
        os.SetupDiEnumDeviceInfo(pickSet(), in.ConsumeIntegralInRange<DWORD>(0, 4),
                                 in.ConsumeBool() ? &device : nullptr);
        break;
      }
      case 2: {
        auto device = RecordOf<SP_DEVINFO_DATA>(in);
        // Exactly the room said: a write past it is the sanitizer's to see.
        const auto capacity = in.ConsumeIntegralInRange<DWORD>(0, 700);
        // A capacity of zero passes a null buffer, the size-query form.
        std::vector<wchar_t> id(capacity);
        DWORD required = 0;
        // A success must leave a null somewhere inside the buffer; a full buffer with no
        // terminator counts as broken.
        if (os.SetupDiGetDeviceInstanceIdW(pickSet(), &device, capacity ? id.data() : nullptr,
                                           capacity, in.ConsumeBool() ? &required : nullptr) &&
            std::wstring(id.data(), id.size()).find(L'\0') == std::wstring::npos) {
          fuzz::Broken();
        }
        break;
      }
      case 3: {
        auto device = RecordOf<SP_DEVINFO_DATA>(in);
        auto deviceInterface = RecordOf<SP_DEVICE_INTERFACE_DATA>(in);
        os.SetupDiEnumDeviceInterfaces(pickSet(), in.ConsumeBool() ? &device : nullptr,
                                       &platform::kUsbPrintInterfaceClass,
                                       in.ConsumeIntegralInRange<DWORD>(0, 4), &deviceInterface);
        break;
      }
      case 4: {
        auto deviceInterface = RecordOf<SP_DEVICE_INTERFACE_DATA>(in);
        auto device = RecordOf<SP_DEVINFO_DATA>(in);
        const auto bytes = in.ConsumeIntegralInRange<DWORD>(0, 2048);
        // Allocated through os.HeapAlloc and freed through os.HeapFree, the heap whose
        // heapOverruns is checked at the end.
        auto* detail = bytes == 0
                           ? nullptr
                           : static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(os.HeapAlloc(bytes));
        // cbSize is written only when the block can hold a DWORD, so a block of 1 to 3 bytes is
        // not written past here.
        if (detail != nullptr && bytes >= sizeof(DWORD)) {
          detail->cbSize = in.ConsumeBool() ? sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)
                                            : in.ConsumeIntegral<DWORD>();
        }
        DWORD required = 0;
        // The size told is the buffer's, or one the caller got wrong.
        const DWORD told = in.ConsumeBool() ? bytes : in.ConsumeIntegralInRange<DWORD>(0, 4096);
        os.SetupDiGetDeviceInterfaceDetailW(pickSet(), &deviceInterface, detail, told,
                                            in.ConsumeBool() ? &required : nullptr,
                                            in.ConsumeBool() ? &device : nullptr);
        // Freed in every round, whatever the call returned.
        if (detail != nullptr) os.HeapFree(detail);
        break;
      }
      case 5:
        os.SetupDiDestroyDeviceInfoList(pickSet());
        break;
      case 6: {
        HKEY key = nullptr;
        // Opens under either the root or the newest open key, so paths relative to an open key are
        // tried as well.
        const HKEY root = keys.empty() || in.ConsumeBool() ? HKEY_LOCAL_MACHINE : keys.back();
        if (os.RegOpenKeyExW(root, Text(in, 400).c_str(), 0, KEY_QUERY_VALUE, &key) ==
            static_cast<LSTATUS>(ERROR_SUCCESS)) {
          keys.push_back(key);
        }
        break;
      }
      case 7: {
        // Needs an open key; with none, the round only spends its selector byte.
        if (keys.empty()) break;
        std::vector<BYTE> value(in.ConsumeIntegralInRange<std::size_t>(0, 16));
        DWORD type = 0;
        DWORD room = static_cast<DWORD>(value.size());
        // room starts at the buffer's size, so an empty buffer passes nullptr with room 0, the
        // size-query form.
        os.RegQueryValueExW(keys[in.ConsumeIntegralInRange<std::size_t>(0, keys.size() - 1)],
                            in.ConsumeBool() ? platform::kPortNumberValue : Text(in, 20).c_str(),
                            nullptr, &type, value.empty() ? nullptr : value.data(), &room);
        break;
      }
    }
  }
  // Closes every set and key the loop kept. After this, the emulator must report none open and no
  // heap overrun.
  for (const HDEVINFO set : sets) os.SetupDiDestroyDeviceInfoList(set);
  for (const HKEY key : keys) os.RegCloseKey(key);
  if (os.OpenDeviceSets() != 0 || os.OpenKeys() != 0 || os.heapOverruns != 0) fuzz::Broken();
  return 0;
}
