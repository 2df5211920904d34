/*
 * Writes the station's waiting and summary objects as JSON Lines. The values are paired by
 * position with kWaitingNames or kSummaryNames, and a StationEnd is given its word through
 * kStationEndTable.
 */
#include "cli/station_json.h"

#include "cli/json_text.h"

namespace cli {
namespace {

// Both arrays share the size `count`, so a names table and its values must match in length at
// compile time.
template <std::size_t count>
std::string Object(const ResultName (&names)[count], const std::string (&values)[count]) {
  std::string json = "{";
  for (std::size_t i = 0; i < count; ++i) {
    json += (i == 0 ? "" : ", ") + JsonText(names[i].name) + ": " + values[i];
  }
  return json + "}\n";
}

// An end that has no row in the table gets the first row's word.
const char* WordOf(StationEnd end) {
  for (const StationEndRow& row : kStationEndTable) {
    if (row.end == end) return row.word;
  }
  return kStationEndTable[0].word;
}

}  // namespace

std::string WaitingJson(const std::string& file, std::uint64_t total,
                        std::chrono::system_clock::time_point when) {
  const std::string values[] = {JsonText("waiting"), JsonTime(when), JsonText(file),
                                std::to_string(total)};
  return Object(kWaitingNames, values);
}

std::string SummaryJson(const StationTally& tally, StationEnd end, int status,
                        std::chrono::system_clock::time_point when) {
  const std::string values[] = {JsonText("summary"),          JsonTime(when),
                                std::to_string(tally.served), std::to_string(tally.sent),
                                std::to_string(tally.failed), JsonText(WordOf(end)),
                                std::to_string(status)};
  return Object(kSummaryNames, values);
}

}  // namespace cli
