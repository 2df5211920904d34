// The printer this tool upgrades, as the USB identifiers in its instance identifier spell it.
#pragma once

namespace transfer {

constexpr wchar_t kProductId[] = L"A4A8";
constexpr wchar_t kVendorId[] = L"0525";

}  // namespace transfer
