/*
 * Writes the JSON objects for sends and listings as text. JsonTime gives UTC timestamps without
 * the C library's calendar. ResultJson pairs values with kResultNames by position, and WriteResult
 * writes it with the current time.
 */
#include "cli/result_json.h"

#include <cstdint>
#include <cstdio>

#include "cli/json_text.h"

namespace cli {
namespace {

// Writes null when no system error code was kept, for example when an open was refused before the
// system was asked. An empty name or path becomes null through JsonTextOrNull.
std::string Error(const System& system, const Report& report) {
  if (report.openError == 0) return "null";
  const std::string name = system.errorName(report.openError);
  return "{\"name\": " + JsonTextOrNull(name) +
         ", \"text\": " + JsonText(system.errorText(report.openError)) +
         ", \"path\": " + JsonTextOrNull(report.openedName) + "}";
}

}  // namespace

std::string JsonTime(std::chrono::system_clock::time_point when) {
  // The civil date of a count of days since 1970-01-01, in the proleptic Gregorian calendar,
  // without the C library's calendar, which differs between systems and threads.
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  // Kept non-negative for times before 1970: -1 second gives 86399 here and day -1, which is
  // 1969-12-31T23:59:59Z.
  const std::int64_t secondsOfDay = (seconds % 86400 + 86400) % 86400;
  // Counts days from 0000-03-01, so the leap day falls at the end of a counted year. 1970-01-01 is
  // day 719468.
  const std::int64_t days = (seconds - secondsOfDay) / 86400 + 719468;
  // Splits into 400-year eras of 146097 days each. Rounding is toward minus infinity so negative
  // day counts fall in the earlier era.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // For 1970-01-01: era 4 and dayOfEra 135080 give yearOfEra (135080 - 92 + 3 - 0) / 365 = 369,
  // then dayOfYear 306, then month 10 counted from March.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  // Maps March-based months back to January-based ones: month 10 from March is 1 (January), and in
  // that case year 369 + 1600 + 1 gives 1970.
  const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  // Only four-digit years fit the format, so other years are written as null.
  if (year < 0 || year > 9999) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day),
                static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60),
                static_cast<int>(secondsOfDay % 60));
  return JsonText(text);
}

std::string ResultJson(const System& system, const PrinterFields* printer, Ending ending,
                       const Report& report, std::chrono::system_clock::time_point when) {
  // A missing printer is shown with an empty PrinterFields, so its port, node, instance identifier
  // and serial come out as JsonTextOrNull of empty strings.
  const PrinterFields none;
  const PrinterFields& shown = printer == nullptr ? none : *printer;
  // In the order of kResultNames.
  const std::string values[] = {JsonText("result"),
                                JsonTime(when),
                                JsonTextOrNull(shown.port),
                                JsonTextOrNull(shown.node),
                                JsonTextOrNull(shown.instanceId),
                                JsonTextOrNull(shown.serial),
                                std::to_string(report.sent),
                                std::to_string(report.total),
                                JsonText(WordOf(ending)),
                                std::to_string(StatusOf(ending)),
                                JsonText(report.message),
                                Error(system, report)};
  // Stops the build if a name is added to kResultNames without a value, or a value without a name.
  static_assert(sizeof values / sizeof values[0] == sizeof kResultNames / sizeof kResultNames[0]);
  std::string json = "{";
  for (std::size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
    json += (i == 0 ? "" : ", ") + JsonText(kResultNames[i].name) + ": " + values[i];
  }
  return json + "}\n";
}

std::string ListJson(const std::vector<ListedPrinter>& printers) {
  std::string json = "{\"printers\": [";
  bool first = true;
  for (const ListedPrinter& printer : printers) {
    json += first ? "\n  {" : ",\n  {";
    first = false;
    const PrinterFields& fields = printer.fields;
    json += "\"port\": " + JsonTextOrNull(fields.port);
    json += ", \"vendor\": " + JsonTextOrNull(fields.vendor);
    json += ", \"product\": " + JsonTextOrNull(fields.product);
    json += ", \"node\": " + JsonTextOrNull(fields.node);
    json += ", \"instance_id\": " + JsonTextOrNull(fields.instanceId);
    json += ", \"serial\": " + JsonTextOrNull(fields.serial);
    json += std::string(", \"ours\": ") + (fields.ours ? "true" : "false");
    json += std::string(", \"reachable\": ") + (fields.reachable ? "true" : "false");
    // These values are already JSON and are added as they stand, after the fixed fields.
    for (const auto& [name, value] : printer.more) json += ", " + JsonText(name) + ": " + value;
    json += "}";
  }
  // An empty list gives {"printers": []} on one line.
  json += printers.empty() ? "]}\n" : "\n]}\n";
  return json;
}

void WriteResult(const System& system, Output& output, const PrinterFields* printer, Ending ending,
                 const Report& report) {
  // Uses Out rather than OutLine, since ResultJson already ends its line.
  output.Out(ResultJson(system, printer, ending, report, std::chrono::system_clock::now()));
}

}  // namespace cli
