/*
 * Fills the shared interface's cli::System record for Windows: the program's name, its texts
 * marked with N_, and three callbacks that put the system's error codes into words. ErrorName
 * looks a code up in a fixed table of header names. ErrorText asks the system for its own
 * description and falls back to a numbered text. Advice adds a line only when the printer's device
 * did not open because another program holds it. SystemDescription trims what FormatMessageW
 * returns so that each of these fits on one line.
 */
#include "windows/system_words.h"

#include <windows.h>

#include <string>

#include "cli/text.h"
#include "facts/facts.h"
#include "transfer/outcome.h"
#include "windows/wide_text.h"

namespace wincli {
namespace {

using cli::N_;

constexpr char kProgram[] = TAVI_CONSOLE_PROGRAM;

// The codes an open of a printer or a firmware file meets, by the names the platform's headers
// give them; any other is told by its number.
struct ErrorRow {
  DWORD code;
  const char* name;
};
constexpr ErrorRow kErrorNames[] = {
    {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
    {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND"},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
    {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE"},
    {ERROR_GEN_FAILURE, "ERROR_GEN_FAILURE"},
    {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"},
    {ERROR_LOCK_VIOLATION, "ERROR_LOCK_VIOLATION"},
    {ERROR_NOT_READY, "ERROR_NOT_READY"},
    {ERROR_BAD_NETPATH, "ERROR_BAD_NETPATH"},
    {ERROR_BAD_NET_NAME, "ERROR_BAD_NET_NAME"},
    {ERROR_INVALID_NAME, "ERROR_INVALID_NAME"},
    {ERROR_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE"},
    {ERROR_DEVICE_NOT_CONNECTED, "ERROR_DEVICE_NOT_CONNECTED"},
};

// A linear scan; the int is compared as a DWORD, so a negative number matches no row and gives the
// empty name.
std::string ErrorName(int error) {
  for (const ErrorRow& row : kErrorNames) {
    if (row.code == static_cast<DWORD>(error)) return row.name;
  }
  return "";
}

std::string ErrorText(int error) {
  const std::wstring described = SystemDescription(static_cast<DWORD>(error));
  // An empty description, meaning the system has none for the code, falls back to the translated
  // text carrying the bare number.
  return described.empty() ? cli::Format(cli::Tr("错误 %d"), error) : Utf8Of(described);
}

std::string Advice(const cli::Report& report) {
  // openError is filled by the report builder for a device or file that did not open; only the
  // device case is advised here, so a firmware file held by another program gets no advice.
  if (report.outcome != transfer::Outcome::kDeviceNotOpened) return "";
  return HeldAdvice(static_cast<DWORD>(report.openError));
}

}  // namespace

std::wstring SystemDescription(DWORD error) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer
  // through the address passed, hence the cast of &text. Language 0 lets the system choose.
  // IGNORE_INSERTS keeps any %1-style inserts literal, since no arguments are given.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring described = length != 0 && text != nullptr ? std::wstring(text, length) : L"";
  // The buffer comes from LocalAlloc, so it is freed here only after being copied into the
  // wstring.
  if (text != nullptr) ::LocalFree(text);
  // A description ending in ".\r\n" loses all three characters, leaving its last word at the end.
  while (!described.empty() && (described.back() == L'\n' || described.back() == L'\r' ||
                                described.back() == L' ' || described.back() == L'.')) {
    described.pop_back();
  }
  // Multi-line descriptions have their inner breaks turned into spaces, keeping the report on one
  // line.
  for (wchar_t& c : described) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  return described;
}

std::string HeldAdvice(DWORD error) {
  if (error != ERROR_SHARING_VIOLATION) return "";
  return cli::Tr(
      "另一个程序正打开着这台打印机（通常是正在向它打印的打印后台程序）：等打印结束，"
      "或在“设备和打印机”中取消它的打印任务，再试一次。");
}

// Filled by position, so the entries must follow the order of cli::System's members.
const cli::System kSystem = {
    kProgram,
    N_("发送到端口名（如 USB001，不分大小写，见 --list）或设备路径为所给名字的打印机"),
    N_("%s 后面要跟端口名（如 USB001）"),
    N_("没有可发送的打印机时等它接上并由 USB 打印支持驱动接管，而不是退出；秒数（--wait=30 或 "
       "-w30）限定最长的等待"),
    N_("试运行：像发送一样选定打印机，打开、锁定再释放它，打开并读完固件文件，"
       "说明会把什么发送到哪里，但什么也不写入；退出状态与发送到第一次写入为止的相同"),
    N_("用法错误（未知选项、多个文件，或没有给出固件文件）"),
    N_("把固件文件原样写入 USB 打印机（VID %s，PID %s），由 Windows 的 USB 打印支持驱动提供。"),
    nullptr,
    N_("收到 Ctrl-C、Ctrl-Break 或控制台窗口被关闭，发完当前的一块后停止"),
    N_("带 --station 时，程序一直运行：每台接上的本工具的打印机发送一次，可同时几台；同一台拔下再"
       "接上（或升级后自动关机再开机）后再发送一次。新的打印机由系统的设备到达通知发现，另外每 2 秒"
       "重新列出一次。带 --json 时，标准输出上除了每台打印机的 result 对象，还有 waiting 对象和结束"
       "时的一个 summary 对象。"),
    N_("收到 Ctrl-C、Ctrl-Break 或控制台窗口被关闭：不再接受新的打印机，正在发送的发完当前的一块"),
    ErrorName,
    ErrorText,
    Advice,
};

}  // namespace wincli
