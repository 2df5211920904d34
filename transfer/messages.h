// The Upgrade command's messages to the user, one per outcome, from their home in facts/.
#pragma once

#include "facts/messages.h"

namespace transfer {

constexpr wchar_t kMsgNoFile[] = L"" TAVI_MSG_NO_FILE;
constexpr wchar_t kMsgNoDevice[] = L"" TAVI_MSG_NO_DEVICE;
constexpr wchar_t kMsgDeviceNotOpened[] = L"" TAVI_MSG_DEVICE_NOT_OPENED;
constexpr wchar_t kMsgFileNotOpened[] = L"" TAVI_MSG_FILE_NOT_OPENED;
constexpr wchar_t kMsgNoMemory[] = L"" TAVI_MSG_NO_MEMORY;
constexpr wchar_t kMsgSendFailed[] = L"" TAVI_MSG_SEND_FAILED;
constexpr wchar_t kMsgSent[] = L"" TAVI_MSG_SENT;
constexpr wchar_t kMsgStopped[] = L"" TAVI_MSG_STOPPED;
// The cause in the file-error box when a read does not give what the file's length promised.
constexpr wchar_t kCauseNotAsMeasured[] =
    L"文件的内容与它报告的长度不符：文件在发送时被改动了，或者它不是普通文件。";

}  // namespace transfer
