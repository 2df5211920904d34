// The terminal form's exit statuses: 0 only for a sent image, one status for each other outcome.
#pragma once

#include <cwchar>

#include "transfer/messages.h"

namespace terminal {

enum ExitStatus : int {
  kSent = 0,
  kInternalError = 1,
  kUsage = 2,
  kNoFile = 3,
  kNoPrinter = 4,
  kDeviceNotOpened = 5,
  kFileNotOpened = 6,
  kNoMemory = 7,
  kSendFailed = 8,
  kFileReadError = 9,
};

struct StatusRow {
  ExitStatus status;
  const wchar_t* message;  // the Upgrade command's message for it, or null
  const char* meaning;     // for --help
};

// One row per status, in order: the statuses' one home for the program, its help and its tests.
inline constexpr StatusRow kStatusTable[] = {
    {kSent, transfer::kMsgSent, "固件文件已发送"},
    {kInternalError, nullptr, "内部错误"},
    {kUsage, nullptr, "用法错误（未知选项、多个文件，或没有文件也没有桌面）"},
    {kNoFile, transfer::kMsgNoFile, "没有给出固件文件"},
    {kNoPrinter, transfer::kMsgNoDevice, "未找到打印机"},
    {kDeviceNotOpened, transfer::kMsgDeviceNotOpened, "打印机设备打开失败"},
    {kFileNotOpened, transfer::kMsgFileNotOpened, "固件文件打开失败"},
    {kNoMemory, transfer::kMsgNoMemory, "内存不足"},
    {kSendFailed, transfer::kMsgSendFailed, "发送失败或被中断"},
    {kFileReadError, nullptr, "读取固件文件时出错"},
};

// The status of the outcome that the Upgrade command told with `message`.
inline ExitStatus StatusOfMessage(const wchar_t* message) {
  for (const StatusRow& row : kStatusTable) {
    if (row.message != nullptr && message != nullptr && std::wcscmp(row.message, message) == 0) {
      return row.status;
    }
  }
  return kInternalError;
}

}  // namespace terminal
