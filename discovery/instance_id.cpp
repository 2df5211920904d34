/*
 * Reads a device's instance identifier and compares its vendor and product fields with wanted
 * ones: ReadInstanceId fills the buffer, ReadDeviceIds takes up to four characters after "VID_"
 * and "PID_" through FillField, and CarriesIds needs both markers found and both fields equal, A
 * to Z folded.
 */
#include "discovery/instance_id.h"

#include <cwchar>

#include "discovery/bounded_text.h"
#include "platform/fold_az.h"

namespace discovery {
namespace {

constexpr const wchar_t* kVendorMarker = L"VID_";   // searched with case (StrStrW)
constexpr const wchar_t* kProductMarker = L"PID_";  // searched with case, from the beginning
constexpr std::size_t kMarkerChars = 4;

bool FillField(const wchar_t* instanceId, const wchar_t* marker,
               wchar_t (&field)[kIdentifierChars + 1]) {
  // The first occurrence counts, matched with case: "VID_0525&PID_A4A8" gives "0525" and "A4A8".
  const wchar_t* found = std::wcsstr(instanceId, marker);
  if (found == nullptr) return false;
  BoundedText(field).Append(found + kMarkerChars, kIdentifierChars);
  return true;
}

}  // namespace

bool EqualIgnoringCaseAZ(const wchar_t* left, const wchar_t* right) {
  if (left == nullptr) left = L"";
  if (right == nullptr) right = L"";
  // Walks both texts while their folded characters match; they are equal only if the left text
  // ends during that walk.
  for (; platform::FoldAZ(*left) == platform::FoldAZ(*right); ++left, ++right) {
    if (*left == L'\0') return true;
  }
  return false;
}

DeviceIds ReadDeviceIds(const wchar_t* instanceId) {
  DeviceIds ids;
  if (instanceId == nullptr) return ids;
  ids.hasVendor = FillField(instanceId, kVendorMarker, ids.vendor);
  ids.hasProduct = FillField(instanceId, kProductMarker, ids.product);
  return ids;
}

bool CarriesIds(const DeviceIds& ids, const wchar_t* productId, const wchar_t* vendorId) {
  return ids.hasVendor && ids.hasProduct && EqualIgnoringCaseAZ(ids.vendor, vendorId) &&
         EqualIgnoringCaseAZ(ids.product, productId);
}

void ReadInstanceId(platform::Platform& os, HDEVINFO set, SP_DEVINFO_DATA& device,
                    wchar_t (&instanceId)[kInstanceIdChars]) {
  for (wchar_t& c : instanceId) c = L'\0';
  // A failed read leaves the identifier empty: no "VID_".
  os.SetupDiGetDeviceInstanceIdW(set, &device, instanceId, kInstanceIdChars, nullptr);
  // The forced null keeps the text terminated whatever the call wrote.
  instanceId[kInstanceIdChars - 1] = L'\0';
}

}  // namespace discovery
