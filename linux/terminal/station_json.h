// --station --json: beside a `result` object per served printer, a `waiting` object whenever the
// station waits with no printer in hand and a `summary` object at its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "linux/language/language.h"
#include "linux/terminal/result_json.h"
#include "linux/terminal/station_book.h"

namespace terminal {

// The names of a `waiting` object and of a `summary` object, in the order written: their one
// home for the writers and the manual page.
inline constexpr ResultName kWaitingNames[] = {
    {"type", language::N_("对象的种类：waiting")},
    {"time", language::N_("工作站开始等待的时间（UTC，ISO 8601，到秒）")},
    {"file", language::N_("固件文件，如命令行所给")},
    {"total", language::N_("固件文件的字节数")},
};
inline constexpr ResultName kSummaryNames[] = {
    {"type", language::N_("对象的种类：summary")},
    {"time", language::N_("工作站结束的时间（UTC，ISO 8601，到秒）")},
    {"served", language::N_("服务过的打印机台数（每次接上算一台）")},
    {"sent", language::N_("其中收到了完整文件的台数")},
    {"failed", language::N_("其中没有收到完整文件的台数")},
    {"end", language::N_("工作站为什么结束，见下文")},
    {"status", language::N_("程序的退出状态")},
};

// Why a station ended: the `end` of its summary.
enum class StationEnd { kStopped, kFileChanged };

struct StationEndRow {
  StationEnd end;
  const char* word;     // stable, in every language
  const char* meaning;  // for the manual page: a text to look up (Tr)
};

inline constexpr StationEndRow kStationEndTable[] = {
    {StationEnd::kStopped, "stopped",
     language::N_("收到 Ctrl-C 或 SIGTERM：不再接受新的打印机，正在发送的发完当前的一块")},
    {StationEnd::kFileChanged, "file-changed",
     language::N_("固件文件被改动了（大小、修改时间或文件本身）：不再接受新的打印机，正在发送的"
                  "发完")},
};

// What the station does, and what --json gives with it: for the manual page, a text to look up.
inline constexpr const char* kStationNote = language::N_(
    "带 --station 时，程序一直运行：每台接上的本工具的打印机（驱动接管它、节点可以打开）发送一次，"
    "可同时几台；同一台拔下再接上（或升级后自动关机再开机）后再发送一次。新的打印机由内核的设备"
    "事件发现，另外每 2 秒重新列出一次。固件文件在开始时打开并读完一次，每台打印机再读一次。"
    "带 --json 时，标准输出上除了每台打印机的 result 对象，还有 waiting 对象（开始等待时，以及每次"
    "又没有正在发送的打印机时）和结束时的一个 summary 对象。");

// One `waiting` object and its line's end.
std::string WaitingJson(const std::string& file, std::uint64_t total,
                        std::chrono::system_clock::time_point when);

// One `summary` object and its line's end.
std::string SummaryJson(const StationTally& tally, StationEnd end, int status,
                        std::chrono::system_clock::time_point when);

}  // namespace terminal
