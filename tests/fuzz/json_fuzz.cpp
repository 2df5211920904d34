// The --list --json document of printers whose texts came from sysfs, of any bytes, and a send's
// result line: each parses as strict JSON, and each text reads back as it was written, a byte that
// is not UTF-8 as U+FFFD.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "cli/json_text.h"
#include "linux/terminal/printer_list.h"
#include "cli/result_json.h"
#include "platform/linux/utf8.h"
#include "tests/fuzz/fields.h"
#include "tests/fuzz/json_reader.h"

namespace {

using platform::linux_os::Utf8FromWide;
using platform::linux_os::WideFromUtf8;

// What a reader gets back for bytes written as JSON text: the same bytes, each one that is not
// part of UTF-8 as U+FFFD.
std::string ReadBack(const std::string& bytes) {
  // Each wide unit goes back to UTF-8 on its own; units in 0xDC80-0xDCFF, the range this loop
  // treats as bytes that were not UTF-8, become U+FFFD first.
  std::string back;
  for (wchar_t c : WideFromUtf8(bytes)) {
    if (c >= 0xDC80 && c <= 0xDCFF) c = 0xFFFD;
    const wchar_t one[] = {c, L'\0'};
    // A null unit would end the one-unit text that Utf8FromWide reads and yield nothing, so a NUL
    // byte is appended directly and inner NULs read back as NULs.
    back += c == L'\0' ? std::string(1, '\0') : Utf8FromWide(one);
  }
  return back;
}

// An empty text must appear as JSON null and any other as a string equal to its read-back form; an
// absent member also breaks.
void ExpectText(const json_reader::Value* value, const std::string& bytes) {
  if (value == nullptr) fuzz::Broken();
  if (bytes.empty()
          ? value->kind != json_reader::Value::Kind::kNull
          : value->kind != json_reader::Value::Kind::kString || value->text != ReadBack(bytes)) {
    fuzz::Broken();
  }
}

// A wide text as the program holds one: it ends at its first null.
std::wstring Wide(FuzzedDataProvider& in) {
  const std::string bytes = in.ConsumeRandomLengthString(64);
  // Cut at the first NUL, so the c_str conversions in the checks below see the whole text and not
  // just a prefix.
  return WideFromUtf8(bytes.substr(0, bytes.find('\0')));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // One text alone.
  const std::string text = in.ConsumeRandomLengthString(256);
  // Unlike a list field, a lone text is a string even when it is empty: JsonText of no bytes must
  // read back as "".
  const auto alone = json_reader::Reader(cli::JsonText(text)).Document();
  if (!alone || alone->kind != json_reader::Value::Kind::kString || alone->text != ReadBack(text)) {
    fuzz::Broken();
  }
  // A whole list.
  std::vector<terminal::Printer> printers(in.ConsumeIntegralInRange(0, 3));
  for (terminal::Printer& printer : printers) {
    printer.port = Wide(in);
    printer.vendor = Wide(in);
    printer.product = Wide(in);
    printer.node = Wide(in);
    printer.instanceId = Wide(in);
    printer.serial = in.ConsumeRandomLengthString(32);
    printer.ours = in.ConsumeBool();
    printer.reachable = in.ConsumeBool();
    // Even when this branch is chosen, the name may come out empty, and the checks below then
    // treat the printer as having no unheld device.
    if (in.ConsumeBool()) {
      printer.unheld.name = in.ConsumeRandomLengthString(32);
      printer.unheld.bus = in.ConsumeIntegral<unsigned>();
      printer.unheld.device = in.ConsumeIntegral<unsigned>();
      printer.unheld.printerInterface = in.ConsumeRandomLengthString(32);
      printer.unheld.driver = in.ConsumeRandomLengthString(32);
    }
  }
  const auto document = json_reader::Reader(terminal::ListJson(printers)).Document();
  if (!document) fuzz::Broken();
  const json_reader::Value* list = document->Member("printers");
  if (list == nullptr || list->items.size() != printers.size()) fuzz::Broken();
  for (std::size_t i = 0; i < printers.size(); ++i) {
    const terminal::Printer& printer = printers[i];
    const json_reader::Value& object = list->items[i];
    ExpectText(object.Member("port"), Utf8FromWide(printer.port.c_str()));
    ExpectText(object.Member("vendor"), Utf8FromWide(printer.vendor.c_str()));
    ExpectText(object.Member("product"), Utf8FromWide(printer.product.c_str()));
    ExpectText(object.Member("node"), Utf8FromWide(printer.node.c_str()));
    ExpectText(object.Member("instance_id"), Utf8FromWide(printer.instanceId.c_str()));
    ExpectText(object.Member("serial"), printer.serial);
    // Of the numbers, only the bus is checked, as its decimal text; the device number goes
    // unchecked.
    if (!printer.unheld.name.empty()) {
      ExpectText(object.Member("sysfs_name"), printer.unheld.name);
      ExpectText(object.Member("interface"), printer.unheld.printerInterface);
      ExpectText(object.Member("driver"), printer.unheld.driver);
      const json_reader::Value* bus = object.Member("bus");
      if (bus == nullptr || bus->text != std::to_string(printer.unheld.bus)) fuzz::Broken();
    }
  }
  // A send's result, of the first printer or of none.
  cli::Report report;
  report.message = in.ConsumeRandomLengthString(64);
  report.openError = in.ConsumeIntegral<int>();
  report.openedName = in.ConsumeRandomLengthString(32);
  report.sent = in.ConsumeIntegral<std::uint64_t>();
  report.total = in.ConsumeIntegral<std::uint64_t>();
  // Any row of the ending table can be picked; the inclusive upper bound is the last index.
  const auto ending = cli::kEndingTable[in.ConsumeIntegralInRange<std::size_t>(
      0, std::size(cli::kEndingTable) - 1)];
  const terminal::Printer* printer = printers.empty() ? nullptr : &printers.front();
  // The time is any whole second counted from the epoch, including negative ones before it.
  const std::string line = cli::ResultJson(
      printer, ending.ending, report,
      std::chrono::system_clock::time_point(std::chrono::seconds(in.ConsumeIntegral<int>())));
  // A result is exactly one line: its only newline is its last byte.
  if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) fuzz::Broken();
  const auto result = json_reader::Reader(line).Document();
  if (!result || result->kind != json_reader::Value::Kind::kObject) fuzz::Broken();
  const json_reader::Value* message = result->Member("message");
  // The message is checked as a string even when it is empty, unlike ExpectText, which wants null
  // for an empty text.
  if (message == nullptr || message->kind != json_reader::Value::Kind::kString ||
      message->text != ReadBack(report.message)) {
    fuzz::Broken();
  }
  // With no printer, the serial must be null, just as for a printer whose serial is empty.
  ExpectText(result->Member("serial"), printer == nullptr ? "" : printer->serial);
  const json_reader::Value* word = result->Member("outcome");
  const json_reader::Value* total = result->Member("total");
  // The outcome must be the chosen row's word, and the total the decimal text of the report's
  // total.
  if (word == nullptr || word->text != ending.word || total == nullptr ||
      total->text != std::to_string(report.total)) {
    fuzz::Broken();
  }
  return 0;
}
