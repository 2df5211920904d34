/*
 * Builds the one-line JSON result of a send. It holds the printer's identifiers, the byte counts,
 * the ending word and status, the message and any open error. Values are paired by position with
 * kResultNames and stamped with the UTC time of writing.
 */
#include "linux/terminal/result_json.h"

#include <cstring>
#include <ctime>

#include "linux/terminal/json_text.h"
#include "platform/linux/utf8.h"

namespace terminal {
namespace {

using platform::linux_os::Utf8FromWide;

// Empty text becomes JSON null rather than "", so an absent field reads as null.
std::string TextOrNull(const std::string& text) { return text.empty() ? "null" : JsonText(text); }

std::string TextOrNull(const std::wstring& text) {
  return text.empty() ? "null" : JsonText(Utf8FromWide(text.c_str()));
}

std::string Error(const runner::Report& report) {
  if (report.openError == 0) return "null";
  // strerrorname_np gives the symbolic name of the error number, or null for a number it does not
  // know. A null name is written as null, while the strerror text is still given.
  const char* name = strerrorname_np(report.openError);
  return "{\"name\": " + (name == nullptr ? std::string("null") : JsonText(name)) +
         ", \"text\": " + JsonText(std::strerror(report.openError)) +
         ", \"path\": " + TextOrNull(report.openedName) + "}";
}

}  // namespace

std::string JsonTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts = {};
  char text[32] = {};
  // gmtime_r fails for a time out of range, and strftime returns 0 when the text does not fit. In
  // either case the time is written as null rather than as partial text.
  if (gmtime_r(&seconds, &parts) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) {
    return "null";
  }
  return JsonText(text);
}

std::string ResultJson(const Printer* printer, Ending ending, const runner::Report& report,
                       std::chrono::system_clock::time_point when) {
  // With no printer, the fields come from a default Printer whose fields are all empty, so each is
  // written as null.
  const Printer none;
  const Printer& shown = printer == nullptr ? none : *printer;
  // In the order of kResultNames.
  const std::string values[] = {JsonText("result"),           JsonTime(when),
                                TextOrNull(shown.port),       TextOrNull(shown.node),
                                TextOrNull(shown.instanceId), TextOrNull(shown.serial),
                                std::to_string(report.sent),  std::to_string(report.total),
                                JsonText(WordOf(ending)),     std::to_string(StatusOf(ending)),
                                JsonText(report.message),     Error(report)};
  // Keeps values and kResultNames the same length at compile time; their order still has to be
  // matched by hand.
  static_assert(sizeof values / sizeof values[0] == sizeof kResultNames / sizeof kResultNames[0]);
  std::string json = "{";
  for (std::size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
    json += (i == 0 ? "" : ", ") + JsonText(kResultNames[i].name) + ": " + values[i];
  }
  return json + "}\n";
}

void WriteResult(Console& console, const Printer* printer, Ending ending,
                 const runner::Report& report) {
  console.Out(ResultJson(printer, ending, report, std::chrono::system_clock::now()));
}

}  // namespace terminal
