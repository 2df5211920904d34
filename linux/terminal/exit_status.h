// The terminal program's exit statuses: 0 only for a sent image, one status for each other
// outcome.
#pragma once

#include "linux/language/language.h"
#include "transfer/outcome.h"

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
  kEmptyFile = 10,
  kImageChanged = 11,
};

struct StatusRow {
  ExitStatus status;
  const char* meaning;  // for --help and the manual page: a text to look up (Tr)
};

// One row per status, in order: the statuses' one home for the program, its help, its manual
// page and its tests.
inline constexpr StatusRow kStatusTable[] = {
    {kSent, language::N_("固件文件已发送")},
    {kInternalError, language::N_("内部错误，或列表、帮助、版本无法写出")},
    {kUsage, language::N_("用法错误（未知选项、多个文件，或没有文件也没有桌面）")},
    {kNoFile, language::N_("没有给出固件文件")},
    {kNoPrinter, language::N_("未找到打印机")},
    {kDeviceNotOpened, language::N_("打印机设备打开失败（没有权限，或另一个程序正在使用它）")},
    {kFileNotOpened, language::N_("固件文件打开失败")},
    {kNoMemory, language::N_("内存不足")},
    {kSendFailed, language::N_("发送失败或被中断")},
    {kFileReadError, language::N_("读取固件文件时出错")},
    {kEmptyFile, language::N_("固件文件是空的（0 字节），没有打开打印机")},
    {kImageChanged, language::N_("工作站运行时固件文件被改动了，它不再接受新的打印机")},
};

constexpr ExitStatus StatusOf(transfer::Outcome outcome) {
  switch (outcome) {
    case transfer::Outcome::kSent:
      return kSent;
    case transfer::Outcome::kNoFile:
      return kNoFile;
    case transfer::Outcome::kNoDevice:
      return kNoPrinter;
    case transfer::Outcome::kDeviceNotOpened:
      return kDeviceNotOpened;
    case transfer::Outcome::kFileNotOpened:
      return kFileNotOpened;
    case transfer::Outcome::kNoMemory:
      return kNoMemory;
    case transfer::Outcome::kSendFailed:
    case transfer::Outcome::kStopped:
      return kSendFailed;
    case transfer::Outcome::kFileError:
      return kFileReadError;
  }
  return kInternalError;
}

}  // namespace terminal
