// The printer this tool upgrades, as the USB identifiers in its instance identifier spell it.
#pragma once

#include "facts/facts.h"

namespace transfer {

constexpr wchar_t kProductId[] = L"" TAVI_PRODUCT_ID;
constexpr wchar_t kVendorId[] = L"" TAVI_VENDOR_ID;

}  // namespace transfer
