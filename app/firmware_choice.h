// What the dialog offers for choosing the firmware image, on every desktop the dialog runs on.
#pragma once

namespace app {

// A bare name: the firmware image is looked for in the current directory.
constexpr wchar_t kDefaultFirmwarePath[] = L"tavi_fw_all.acl";
constexpr wchar_t kFirmwareFilter[] = L"Firmware Files (*.acl)|*.acl|All Files (*.*)|*.*||";

}  // namespace app
