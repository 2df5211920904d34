// The terminal programs' exit statuses: 0 only for a sent image, one status for each other
// outcome; and the ways a send ends, each with the word that --json gives it.
#pragma once

#include "cli/system.h"
#include "cli/text.h"
#include "transfer/outcome.h"

namespace cli {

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
  const char* System::*systemMeaning = nullptr;  // in place of `meaning`: the system's text
};

// One row per status, in order: the statuses' one home for the program, its help, its manual
// page and its tests.
inline constexpr StatusRow kStatusTable[] = {
    {kSent, N_("固件文件已发送")},
    {kInternalError, N_("内部错误，或列表、帮助、版本无法写出")},
    {kUsage, nullptr, &System::usageMeaning},
    {kNoFile, N_("没有给出固件文件")},
    {kNoPrinter, N_("未找到打印机")},
    {kDeviceNotOpened, N_("打印机设备打开失败（没有权限，或另一个程序正在使用它）")},
    {kFileNotOpened, N_("固件文件打开失败")},
    {kNoMemory, N_("内存不足")},
    {kSendFailed, N_("发送失败或被中断")},
    {kFileReadError, N_("读取固件文件时出错")},
    {kEmptyFile, N_("固件文件是空的（0 字节），没有打开打印机")},
    {kImageChanged, N_("工作站运行时固件文件被改动了，它不再接受新的打印机")},
};

// How one printer's send, or a command that chose no printer, ended: an outcome of the Upgrade
// command, or one of the terminal program's own.
enum class Ending {
  kSent,
  kNoFile,
  kNoPrinter,
  kDeviceNotOpened,
  kFileNotOpened,
  kNoMemory,
  kSendFailed,
  kStopped,
  kFileReadError,
  kEmptyFile,
  kDryRun,  // as far as a send's first write, and the file read to its end; nothing sent
};

struct EndingRow {
  Ending ending;
  const char* word;  // stable, in every language: the `outcome` of a --json result
  ExitStatus status;
  const char* meaning;                           // for the manual page: a text to look up (Tr)
  const char* System::*systemMeaning = nullptr;  // in place of `meaning`: the system's text
};

// One row per ending: the words' one home for the program, its manual page and its tests.
inline constexpr EndingRow kEndingTable[] = {
    {Ending::kSent, "sent", kSent, N_("固件文件已发送")},
    {Ending::kNoFile, "no-file", kNoFile, N_("没有给出固件文件")},
    {Ending::kNoPrinter, "no-printer", kNoPrinter, N_("未找到打印机")},
    {Ending::kDeviceNotOpened, "device-not-opened", kDeviceNotOpened,
     N_("打印机设备打开失败（没有权限，或另一个程序正在使用它）")},
    {Ending::kFileNotOpened, "file-not-opened", kFileNotOpened, N_("固件文件打开失败")},
    {Ending::kNoMemory, "no-memory", kNoMemory, N_("内存不足")},
    {Ending::kSendFailed, "send-failed", kSendFailed,
     N_("有一块没有完整写入打印机（例如打印机被拔下）")},
    {Ending::kStopped, "stopped", kSendFailed, nullptr, &System::stoppedMeaning},
    {Ending::kFileReadError, "file-read-error", kFileReadError, N_("读取固件文件时出错")},
    {Ending::kEmptyFile, "empty-file", kEmptyFile, N_("固件文件是空的（0 字节），没有打开打印机")},
    {Ending::kDryRun, "dry-run", kSent,
     N_("试运行（--dry-run）走到了发送的第一次写入，也读完了固件文件；什么也没有发送")},
};

constexpr const EndingRow& RowOf(Ending ending) {
  for (const EndingRow& row : kEndingTable) {
    if (row.ending == ending) return row;
  }
  return kEndingTable[0];  // every ending has its row (a test holds it)
}

constexpr ExitStatus StatusOf(Ending ending) { return RowOf(ending).status; }
constexpr const char* WordOf(Ending ending) { return RowOf(ending).word; }

constexpr Ending EndingOf(transfer::Outcome outcome) {
  switch (outcome) {
    case transfer::Outcome::kSent:
      return Ending::kSent;
    case transfer::Outcome::kNoFile:
      return Ending::kNoFile;
    case transfer::Outcome::kNoDevice:
      return Ending::kNoPrinter;
    case transfer::Outcome::kDeviceNotOpened:
      return Ending::kDeviceNotOpened;
    case transfer::Outcome::kFileNotOpened:
      return Ending::kFileNotOpened;
    case transfer::Outcome::kNoMemory:
      return Ending::kNoMemory;
    case transfer::Outcome::kSendFailed:
      return Ending::kSendFailed;
    case transfer::Outcome::kStopped:
      return Ending::kStopped;
    case transfer::Outcome::kFileError:
      return Ending::kFileReadError;
  }
  return Ending::kSendFailed;
}

constexpr ExitStatus StatusOf(transfer::Outcome outcome) { return StatusOf(EndingOf(outcome)); }

}  // namespace cli
