// A device instance identifier read as the port lookup reads it: the vendor and product fields
// after "VID_" and "PID_" (searched with case), compared without regard to the case of A to Z.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace discovery {

// Instance identifiers are read into buffers of this many characters.
constexpr std::size_t kInstanceIdChars = 512;
// Identifier fields: four characters and the terminating null.
constexpr std::size_t kIdentifierChars = 4;

struct DeviceIds {
  bool hasVendor = false;   // "VID_" was found
  bool hasProduct = false;  // "PID_" was found
  wchar_t vendor[kIdentifierChars + 1] = {};
  wchar_t product[kIdentifierChars + 1] = {};
};

// Whole texts, without regard to the case of the letters A to Z only; null counts as empty. Port
// names and identifier fields are compared so.
bool EqualIgnoringCaseAZ(const wchar_t* left, const wchar_t* right);

// Up to four characters after each marker, fewer where the identifier ends sooner.
DeviceIds ReadDeviceIds(const wchar_t* instanceId);

// Whether the identifiers are the wanted ones: both markers present and both fields equal to the
// wanted texts as wholes.
bool CarriesIds(const DeviceIds& ids, const wchar_t* productId, const wchar_t* vendorId);

// The instance identifier of a device of the set into `instanceId`: empty when it cannot be read.
void ReadInstanceId(platform::Platform& os, HDEVINFO set, SP_DEVINFO_DATA& device,
                    wchar_t (&instanceId)[kInstanceIdChars]);

}  // namespace discovery
