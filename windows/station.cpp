/*
 * Serves printers on a bench. Station builds a StationRun, whose Run first checks the image once
 * and then loops. Each pass tells the sends that have ended, closes the book on a stop request or
 * a changed file, lists printers, and starts a SendStream for each plug the book admits before
 * waiting on the arrival watch. All sends set one shared auto-reset event, so the loop wakes when
 * any of them ends. Once the book is closed the loop only waits for the sends in flight, and then
 * Summarise gives the status.
 */
#include "windows/station.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/exit_status.h"
#include "cli/report_wording.h"
#include "cli/result_json.h"
#include "cli/station_book.h"
#include "cli/station_json.h"
#include "cli/text.h"
#include "facts/facts.h"
#include "transfer/messages.h"
#include "transfer/owners.h"
#include "windows/arrival_watch.h"
#include "windows/plug_arrivals.h"
#include "windows/printer_list.h"
#include "windows/printer_text.h"
#include "windows/stop_events.h"
#include "windows/system_words.h"
#include "windows/send_stream.h"
#include "windows/wide_text.h"

namespace wincli {
namespace {

using cli::Format;
using cli::Tr;

// CheckImage reads the file in 64 KiB pieces into one reused buffer and keeps none of the bytes.
constexpr DWORD kReadChunk = 65536;

// What tells the file's changes apart: its volume and index, size and last write.
struct ImageStamp {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  DWORD sizeHigh = 0;
  DWORD sizeLow = 0;
  FILETIME written = {};

  // Any field that differs, whether identity, size or last write time, counts as a change.
  bool operator==(const ImageStamp& other) const {
    return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow &&
           sizeHigh == other.sizeHigh && sizeLow == other.sizeLow &&
           ::CompareFileTime(&written, &other.written) == 0;
  }
  // sizeHigh 1 and sizeLow 16 give 4294967312 bytes.
  std::uint64_t Size() const { return (std::uint64_t{sizeHigh} << 32) | sizeLow; }
};

// Null when the system cannot describe the handle, which ImageChanged then takes as a change.
std::optional<ImageStamp> StampOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information = {};
  if (!::GetFileInformationByHandle(file, &information)) return std::nullopt;
  return ImageStamp{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                    information.nFileIndexLow,        information.nFileSizeHigh,
                    information.nFileSizeLow,         information.ftLastWriteTime};
}

transfer::HandleOwner OpenImage(platform::Platform& os, const std::string& path) {
  // Read and write sharing are both allowed, so opening does not fail while another process has
  // the file open for writing; such a change is caught through the stamp instead.
  return transfer::HandleOwner(
      os, os.CreateFileW(WideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The file opened and read to its end, as each send will: nothing and its stamp, or the report of
// its refusal as a send would give it.
std::optional<cli::Report> CheckImage(platform::Platform& os, const std::string& path,
                                      ImageStamp& stamp) {
  cli::Report refusal;
  refusal.outcome = transfer::Outcome::kFileNotOpened;
  // Every refusal starts out as file-not-opened; only a read failure below changes it to a file
  // error.
  const transfer::HandleOwner file = OpenImage(os, path);
  if (!file.IsValid()) {
    refusal.message = Tr(Utf8Of(transfer::kMsgFileNotOpened).c_str());
    refusal.openError = os.SystemError();
    refusal.openedName = path;
    return refusal;
  }
  // Only a disk file gets a stamp. A pipe or a device gets none and is refused, because the
  // station rereads the file for each printer.
  const std::optional<ImageStamp> measured =
      os.GetFileType(file.Get()) == FILE_TYPE_DISK ? StampOf(file.Get()) : std::nullopt;
  if (!measured) {
    refusal.message =
        Format(Tr("%s：不是普通文件，而工作站要为每台打印机重读一次固件文件"), path.c_str());
    return refusal;
  }
  // Reading to the end brings read errors to light now, before any printer is served; a read that
  // gets 0 bytes marks the end.
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    DWORD got = 0;
    if (!os.ReadFile(file.Get(), chunk.data(), kReadChunk, &got, nullptr)) {
      refusal.outcome = transfer::Outcome::kFileError;
      refusal.message = path + ": " + Utf8Of(SystemDescription(os.GetLastError()));
      refusal.total = measured->Size();
      return refusal;
    }
    if (got == 0) break;
  }
  // The stamp was taken before the read, so a change made while the file was being read shows up
  // on the loop's first ImageChanged.
  stamp = *measured;
  return std::nullopt;
}

// The file is reopened on every call, and a file that can no longer be opened or stamped, such as
// one deleted, counts as changed.
bool ImageChanged(platform::Platform& os, const std::string& path, const ImageStamp& stamp) {
  const transfer::HandleOwner file = OpenImage(os, path);
  const std::optional<ImageStamp> now = file.IsValid() ? StampOf(file.Get()) : std::nullopt;
  return !now || !(*now == stamp);
}

// The local time as ISO 8601 with its offset from UTC, "2026-12-17T20:31:02+01:00".
std::string TimeNow() {
  SYSTEMTIME local = {};
  ::GetLocalTime(&local);
  TIME_ZONE_INFORMATION zone = {};
  // Bias is given in minutes west of UTC, so its negation is the offset east; a bias of -60 in
  // standard time with StandardBias 0 gives +01:00.
  const DWORD which = ::GetTimeZoneInformation(&zone);
  LONG bias = zone.Bias;
  if (which == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (which == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  const LONG east = -bias;
  // The sign is printed on its own and the magnitude is split into hours and minutes; east -330
  // gives -05:30.
  const LONG minutes = east < 0 ? -east : east;
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02ld:%02ld", local.wYear,
                local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                east < 0 ? '-' : '+', static_cast<long>(minutes / 60),
                static_cast<long>(minutes % 60));
  return text;
}

// An event owned: the station's own wake-up, set as one of its sends ends.
class Event {
 public:
  // Auto-reset, so one wait takes one setting: several sends that end together wake the loop once,
  // and TakeEnded then collects every one that is Done.
  Event() : m_event(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Event() {
    if (m_event != nullptr) ::CloseHandle(m_event);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE get() const { return m_event; }

 private:
  HANDLE m_event;
};

// One plug of a printer being served, on a thread of its own.
struct Served {
  Served(platform::Platform& os, const cli::Arguments& arguments, cli::Sighting<Printer> seen,
         HANDLE ended)
      : plug(std::move(seen.plug)), send(os, arguments, std::move(seen.printer), ended) {
    // The send starts as the entry is built, so each Served in the list is already running or
    // already done.
    send.Start();
  }

  std::string plug;
  SendStream send;
};

class StationRun {
 public:
  StationRun(Console& console, platform::Platform& os, const cli::Arguments& arguments)
      : m_console(console),
        m_os(os),
        m_arguments(arguments),
        m_watch(os, StopEvent(), m_ends.get()) {}

  int Run() {
    // A refused image ends the run before any printer is served, with the status and JSON that a
    // send would give for it.
    if (const auto refusal = CheckImage(m_os, m_arguments.file, m_stamp)) {
      cli::TellReport(kSystem, m_console, *refusal, "");
      const cli::Ending ending = cli::EndingOf(refusal->outcome);
      if (m_arguments.json) cli::WriteResult(kSystem, m_console, nullptr, ending, *refusal);
      return cli::StatusOf(ending);
    }
    TellWaiting();
    for (;;) {
      // Ended sends are told and handed to the book before this pass lists printers.
      const bool ended = TakeEnded();
      // Once the book is closed it is not checked again, so a stop request or a changed file is
      // acted on only once.
      if (!m_book.Closed()) {
        if (StopRequested()) {
          m_book.Close();
        } else if (ImageChanged(m_os, m_arguments.file, m_stamp)) {
          m_changed = true;
          m_book.Close();
          m_console.ErrLine(
              Format(Tr("%s：固件文件在工作站运行时被改动了（大小或修改时间），不再接受新的"
                        "打印机；正在发送的发完后结束"),
                     m_arguments.file.c_str()));
        }
      }
      // With the book closed and no send left in flight, the run is over.
      if (m_book.Closed() && m_serving.empty()) break;
      if (m_book.Closed()) {
        // Only the sends in flight are left to wait for.
        ::WaitForSingleObject(m_ends.get(), INFINITE);
        continue;
      }
      ServeNew();
      // The waiting line is told again once the last send in flight has ended.
      if (ended && m_serving.empty()) TellWaiting();
      // Blocks on the watch, which was built with the stop event and the ends event, before the
      // next pass.
      m_watch.Wait(kRescanMs);
    }
    return Summarise();
  }

 private:
  // Lists the printers and starts a send to each plug not met before. A plug met for the first
  // time that another program holds is said so once and left until it is let go.
  void ServeNew() {
    const std::vector<Printer> printers = FindPrinters(m_os);
    // Removals the watch has seen are handed to the arrivals before this listing is matched to
    // plugs.
    for (const std::wstring& gone : m_watch.TakeRemovals()) m_arrivals.Gone(gone);
    const std::vector<Printer> ours = OursReachable(printers);
    std::vector<ListedInterface> listed;
    for (const Printer& printer : ours) listed.push_back({printer.instanceId, printer.node});
    // The loop below indexes plugs by each printer's position, so it needs exactly one plug per
    // printer, in the same order.
    const std::vector<std::string> plugs = m_arrivals.Listed(listed);
    std::vector<cli::Sighting<Printer>> present;
    std::vector<Printer> heldNow;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      // Held by this station's own send, a printer stays present.
      if (!m_book.Known(plugs[i]) && ours[i].openError == ERROR_SHARING_VIOLATION) {
        // insert's second is true only the first time, so each held plug is told once; it is
        // skipped on every pass until the sharing violation ends.
        if (m_heldTold.insert(plugs[i]).second) heldNow.push_back(ours[i]);
        continue;
      }
      present.push_back({plugs[i], ours[i]});
    }
    if (!heldNow.empty()) TellHeld(m_console, heldNow);
    // Each sighting the book gives back here gets a Served appended to m_serving, which starts its
    // send at once.
    for (cli::Sighting<Printer>& sighting : m_book.Listed(present)) {
      if (m_arguments.verbose) {
        m_console.ErrLine(Format(Tr("%s：开始发送"), Named(sighting.printer).c_str()));
      }
      m_serving.push_back(
          std::make_unique<Served>(m_os, m_arguments, std::move(sighting), m_ends.get()));
    }
  }

  // Tells the sends that have ended; true if there was one.
  bool TakeEnded() {
    bool any = false;
    // erase returns the next element, so the walk carries on past each send it removes.
    for (auto served = m_serving.begin(); served != m_serving.end();) {
      if (!(*served)->send.Done()) {
        ++served;
        continue;
      }
      TellResult(**served);
      m_book.Ended((*served)->plug);
      served = m_serving.erase(served);
      any = true;
    }
    return any;
  }

  void TellResult(Served& served) {
    // Done is set just before the thread returns, so Join waits at most for that return before the
    // report is read.
    served.send.Join();
    cli::Report& report = served.send.Result();
    const Printer& printer = served.send.Target();
    // Any ending other than kSent is counted as a failure.
    const cli::Ending ending = cli::Concluded(m_arguments, Named(printer), report);
    ++m_tally.served;
    if (ending == cli::Ending::kSent) {
      ++m_tally.sent;
    } else {
      ++m_tally.failed;
    }
    if (m_arguments.json) {
      const cli::PrinterFields fields = FieldsOf(printer);
      cli::WriteResult(kSystem, m_console, &fields, ending, report);
    } else {
      std::string message = report.message;
      // Newlines in the message become spaces, which keeps each served printer on one output line.
      std::replace(message.begin(), message.end(), '\n', ' ');
      m_console.OutLine(
          TimeNow() + "  " + Utf8Of(printer.port) + "  " + Utf8Of(printer.instanceId) + "  " +
          Format(Tr("序列号 %s"), printer.serial.empty() ? "-" : printer.serial.c_str()) + "  " +
          Format(Tr("%llu / %llu 字节"), static_cast<unsigned long long>(report.sent),
                 static_cast<unsigned long long>(report.total)) +
          "  " + message);
    }
    // An open error is told on standard error after the result, together with the system's text
    // for it.
    if (report.openError != 0) {
      m_console.ErrLine(report.openedName + ": " + kSystem.errorText(report.openError));
    }
  }

  void TellWaiting() {
    m_console.ErrLine(Format(Tr("等待本工具的打印机（%s:%s）接上，每台发送一次 %s；按 Ctrl-C 结束"),
                             TAVI_VENDOR_ID, TAVI_PRODUCT_ID, m_arguments.file.c_str()));
    if (m_arguments.json) {
      m_console.Out(
          cli::WaitingJson(m_arguments.file, m_stamp.Size(), std::chrono::system_clock::now()));
    }
  }

  int Summarise() {
    // A changed file outranks failures: two failed sends plus a changed file give kImageChanged,
    // and a run in which nothing was served gives kSent.
    const int status = m_changed             ? cli::kImageChanged
                       : m_tally.failed == 0 ? cli::kSent
                                             : cli::kSendFailed;
    m_console.TellOfTheRun(cli::SummaryText(m_tally));
    if (m_arguments.json) {
      m_console.Out(cli::SummaryJson(
          m_tally, m_changed ? cli::StationEnd::kFileChanged : cli::StationEnd::kStopped, status,
          std::chrono::system_clock::now()));
    }
    return status;
  }

  Console& m_console;
  platform::Platform& m_os;
  const cli::Arguments& m_arguments;
  ImageStamp m_stamp;
  cli::StationBook m_book;
  cli::StationTally m_tally;
  PlugArrivals m_arrivals;
  // Plugs already told as held, so that each of them is told only once.
  std::set<std::string> m_heldTold;
  bool m_changed = false;
  Event m_ends;  // before the watch and the sends, which wait on it and set it
  ArrivalWatch m_watch;
  // Each entry is held through a pointer, so every SendStream keeps one address while its thread
  // uses it, whatever happens to the list around it.
  std::list<std::unique_ptr<Served>> m_serving;
};

}  // namespace

int Station(Console& console, platform::Platform& os, const cli::Arguments& arguments) {
  // The run lives only for this call, and Run returns only once every send has ended and been
  // told.
  return StationRun(console, os, arguments).Run();
}

}  // namespace wincli
