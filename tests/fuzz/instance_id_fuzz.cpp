// Device instance identifiers of any text, read as the port lookup reads them: each identifier
// field is at most four characters, present exactly when its marker is, and the lookup's
// comparison agrees with itself.
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

#include "discovery/instance_id.h"
#include "platform/linux/utf8.h"
#include "tests/fuzz/fields.h"
#include "transfer/printer_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto fields = fuzz::Fields(data, size, 2);
  const std::wstring id = platform::linux_os::WideFromUtf8(fields[0]);
  const discovery::DeviceIds ids = discovery::ReadDeviceIds(id.c_str());
  if (ids.hasVendor != (id.find(L"VID_") != std::wstring::npos) ||
      ids.hasProduct != (id.find(L"PID_") != std::wstring::npos) ||
      std::wcslen(ids.vendor) > discovery::kIdentifierChars ||
      std::wcslen(ids.product) > discovery::kIdentifierChars) {
    fuzz::Broken();
  }
  discovery::CarriesIds(ids, transfer::kProductId, transfer::kVendorId);
  const std::wstring other = platform::linux_os::WideFromUtf8(fields[1]);
  if (discovery::EqualIgnoringCaseAZ(id.c_str(), other.c_str()) !=
      discovery::EqualIgnoringCaseAZ(other.c_str(), id.c_str())) {
    fuzz::Broken();
  }
  if (!discovery::EqualIgnoringCaseAZ(id.c_str(), id.c_str())) fuzz::Broken();
  return 0;
}
