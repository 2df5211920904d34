// The Upgrade command's messages to the user, one per outcome.
#pragma once

namespace transfer {

constexpr wchar_t kMsgNoFile[] = L"固件文件不存在，请重新打开";
constexpr wchar_t kMsgNoDevice[] = L"设备未连接，或PID/VID不正确";
constexpr wchar_t kMsgDeviceNotOpened[] = L"设备打开失败";
constexpr wchar_t kMsgFileNotOpened[] = L"固件文件打开失败";
constexpr wchar_t kMsgNoMemory[] = L"本地内存分配失败";
constexpr wchar_t kMsgSendFailed[] = L"固件文件发送失败，请检查是否连接打印机";
// The cause in the file-error box when a read does not give what the file's length promised.
constexpr wchar_t kCauseNotAsMeasured[] =
    L"文件的内容与它报告的长度不符：文件在发送时被改动了，或者它不是普通文件。";
constexpr wchar_t kMsgSent[] = L"固件文件发送成功,设备正在升级，请耐心等待至自动关机";
// Only a front end that can be asked to stop (the Linux terminal program) ever tells it.
constexpr wchar_t kMsgStopped[] = L"已按要求停止发送，固件没有发完：请重新发送";

}  // namespace transfer
