// --json with a send: standard output carries JSON Lines, one `result` object for each printer
// sent to, or one for a command that chose none.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "cli/exit_status.h"
#include "cli/output.h"
#include "cli/report.h"
#include "cli/system.h"
#include "cli/text.h"

namespace cli {

// What the JSON objects say of a printer, in UTF-8; empty where it has none.
struct PrinterFields {
  std::string port;
  std::string vendor;  // the instance identifier's fields
  std::string product;
  std::string node;
  std::string instanceId;
  std::string serial;      // as the printer gives it, UTF-8 or not
  bool ours = false;       // carries the identifiers of the printer this tool upgrades
  bool reachable = false;  // there is a port to send to
};

// A printer of --list --json: its fields, then what the system adds, each a name and its value
// as JSON, in the order written.
struct ListedPrinter {
  PrinterFields fields;
  std::vector<std::pair<std::string, std::string>> more;
};

struct ResultName {
  const char* name;
  const char* meaning;  // for the manual page: a text to look up (Tr)
};

// The names of a `result` object, in the order written: their one home for the writer and the
// manual page.
inline constexpr ResultName kResultNames[] = {
    {"type", N_("对象的种类：result")},
    {"time", N_("这台打印机的发送结束的时间（UTC，ISO 8601，到秒）")},
    {"port", N_("打印机的端口名；没有选定打印机时为 null")},
    {"node", N_("打印机的设备节点；没有选定打印机时为 null")},
    {"instance_id", N_("打印机的实例标识；没有时为 null")},
    {"serial", N_("打印机的序列号，取自它的 IEEE 1284 设备标识（SN、SERN 或 SERIALNUMBER），"
                  "否则取自它的 USB 描述符；没有时为 null")},
    {"sent", N_("已发送的字节数")},
    {"total", N_("固件文件的字节数；文件没有打开时为 0")},
    {"outcome", N_("结果的词，见下文")},
    {"status", N_("这一结果的退出状态")},
    {"message", N_("告诉用户的那一行，用所说的语言")},
    {"error", N_("打开失败时系统给出的原因：name（errno 的名字，如 EACCES）、text（它的说明）、"
                 "path（所打开的路径）；否则为 null")},
};

// What --json gives with a send: for --help's neighbour, the manual page.
inline constexpr const char* kJsonNote =
    N_("带 --json 发送时，标准输出上只有 JSON Lines：每台打印机一行 result 对象，按端口的顺序；"
       "没有选定打印机时（没有打印机、空文件、没有给出文件）也有一行，其 port 和 node 为 null。"
       "用法错误不输出 JSON。进度行只在终端上，在标准错误上；其余给人看的行也都在标准错误上。");

// A time as the JSON objects write it: a string, UTC, ISO 8601, to the second.
std::string JsonTime(std::chrono::system_clock::time_point when);

// One `result` object and its line's end, its names those of kResultNames: the printer's (null
// when `printer` is, or where it has none), `when` (UTC, to the second), the ending's word and
// exit status, and for a failed open that the system refused, its error, else null.
std::string ResultJson(const System& system, const PrinterFields* printer, Ending ending,
                       const Report& report, std::chrono::system_clock::time_point when);

// --list --json: one JSON document, {"printers": [...]}, each printer an object with "port",
// "vendor", "product", "node", "instance_id", "serial" (null where absent), "ours" and
// "reachable", then the system's own names.
std::string ListJson(const std::vector<ListedPrinter>& printers);

// Writes the result of now on standard output.
void WriteResult(const System& system, Output& output, const PrinterFields* printer, Ending ending,
                 const Report& report);

}  // namespace cli
