// --station --json: beside a `result` object per served printer, a `waiting` object whenever the
// station waits with no printer in hand and a `summary` object at its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/result_json.h"
#include "cli/station_book.h"
#include "cli/system.h"
#include "cli/text.h"

namespace cli {

// The names of a `waiting` object and of a `summary` object, in the order written: their one
// home for the writers and the manual page.
inline constexpr ResultName kWaitingNames[] = {
    {"type", N_("对象的种类：waiting")},
    {"time", N_("工作站开始等待的时间（UTC，ISO 8601，到秒）")},
    {"file", N_("固件文件，如命令行所给")},
    {"total", N_("固件文件的字节数")},
};
inline constexpr ResultName kSummaryNames[] = {
    {"type", N_("对象的种类：summary")},
    {"time", N_("工作站结束的时间（UTC，ISO 8601，到秒）")},
    {"served", N_("服务过的打印机台数（每次接上算一台）")},
    {"sent", N_("其中收到了完整文件的台数")},
    {"failed", N_("其中没有收到完整文件的台数")},
    {"end", N_("工作站为什么结束，见下文")},
    {"status", N_("程序的退出状态")},
};

// Why a station ended: the `end` of its summary.
enum class StationEnd { kStopped, kFileChanged };

struct StationEndRow {
  StationEnd end;
  const char* word;                              // stable, in every language
  const char* meaning;                           // for the manual page: a text to look up (Tr)
  const char* System::*systemMeaning = nullptr;  // in place of `meaning`: the system's text
};

inline constexpr StationEndRow kStationEndTable[] = {
    {StationEnd::kStopped, "stopped", nullptr, &System::stationStopped},
    {StationEnd::kFileChanged, "file-changed",
     N_("固件文件被改动了（大小、修改时间或文件本身）：不再接受新的打印机，正在发送的"
        "发完")},
};

// One `waiting` object and its line's end.
std::string WaitingJson(const std::string& file, std::uint64_t total,
                        std::chrono::system_clock::time_point when);

// One `summary` object and its line's end.
std::string SummaryJson(const StationTally& tally, StationEnd end, int status,
                        std::chrono::system_clock::time_point when);

}  // namespace cli
