/*
 * Serves printers as they appear. StationRun checks the firmware file once, then loops: it reaps
 * ended sends and closes its StationBook on a stop request or a changed file. While the book is
 * open, it also lists printers and starts a Served for each sighting the book hands back; each
 * Served has its own thread, platform object and BackgroundSend. Sends wake the loop through the
 * SendEnds eventfd, which PrinterWatch is built on beside the stop descriptor. Once the book is
 * closed, only the sends in flight are awaited. Summarise then turns the tally and the change flag
 * into the exit status, the closing text and the optional summary JSON.
 */
#include "linux/terminal/station.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "facts/facts.h"
#include "linux/language/language.h"
#include "linux/runner/background_send.h"
#include "cli/exit_status.h"
#include "linux/terminal/printer_list.h"
#include "linux/terminal/printer_wording.h"
#include "cli/result_json.h"
#include "cli/station_book.h"
#include "cli/station_json.h"
#include "linux/terminal/stop_signals.h"
#include "linux/terminal/unheld_notice.h"
#include "platform/linux/printer_watch.h"
#include "platform/linux/utf8.h"
#include "transfer/messages.h"
#include "transfer/outcome.h"
#include "linux/terminal/system_facts.h"

namespace terminal {
namespace {

using cli::Format;
using cli::Tr;
using platform::linux_os::Utf8FromWide;

// Buffer size for CheckImage's reads; the bytes read are thrown away, since only whether every
// read succeeds matters.
constexpr std::size_t kReadChunk = 65536;

// What tells the file's changes apart: its identity, size and modification time.
struct ImageStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified = {};

  // Field by field, since timespec has no equality of its own; the modification time is compared
  // to the nanosecond the file system reports.
  bool operator==(const ImageStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

ImageStamp StampOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// Owns one descriptor and closes it on scope exit, so CheckImage's early returns cannot leak it; a
// negative value from a failed open is held but never closed, and copying is deleted so no two
// owners close one number.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// The file opened and read to its end, as each send will: nothing and its stamp, or the report of
// its refusal as a send would give it.
std::optional<cli::Report> CheckImage(const std::string& path, ImageStamp& stamp) {
  // kFileNotOpened is the outcome for every refusal below except a failing read, which switches it
  // to kFileError.
  cli::Report refusal;
  refusal.outcome = transfer::Outcome::kFileNotOpened;
  // Not blocking: a pipe is refused, not waited on for a writer.
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status = {};
  // A failed open and a failed fstat share this refusal, which carries errno and the path beside
  // the message.
  if (file.get() < 0 || fstat(file.get(), &status) != 0) {
    refusal.message = Tr(Utf8FromWide(transfer::kMsgFileNotOpened).c_str());
    refusal.openError = errno;
    refusal.openedName = path;
    return refusal;
  }
  // A device, pipe or directory is refused here, because the stamp and each send's rereading
  // assume a regular file.
  if (!S_ISREG(status.st_mode)) {
    refusal.message =
        Format(Tr("%s：不是普通文件，而工作站要为每台打印机重读一次固件文件"), path.c_str());
    return refusal;
  }
  // The whole file is read and discarded, so a read error surfaces once, before any printer is
  // served, rather than in every send.
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    const ssize_t got = read(file.get(), chunk.data(), chunk.size());
    if (got == 0) break;
    // A read interrupted by a signal is retried rather than counted as a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      refusal.outcome = transfer::Outcome::kFileError;
      refusal.message = path + ": " + std::strerror(errno);
      // total carries the file's size into the refusal's report.
      refusal.total = static_cast<std::uint64_t>(status.st_size);
      return refusal;
    }
  }
  // The stamp is set only on success and comes from the fstat taken before reading, so a change
  // made while reading is caught by the first ImageChanged.
  stamp = StampOf(status);
  return std::nullopt;
}

bool ImageChanged(const std::string& path, const ImageStamp& stamp) {
  struct stat status = {};
  // A file that can no longer be stat'ed counts as changed, as does any differing field; a file
  // replaced by rename shows a new inode even with the same size and time.
  return stat(path.c_str(), &status) != 0 || !(StampOf(status) == stamp);
}

// The local time as ISO 8601 with its offset from UTC, "2026-12-17T20:31:02+01:00".
std::string TimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string time(text, length);
  // strftime's %z gives an offset such as +0100, and the colon inserted before its last two digits
  // makes it +01:00; if strftime failed it returned 0, and the empty string passes through
  // unchanged.
  if (time.size() >= 2) time.insert(time.size() - 2, ":");
  return time;
}

// The station's own wake-up: one of its sends has ended.
class SendEnds {
 public:
  // Non-blocking, so Reset's read returns at once when nothing was told; if eventfd fails, m_fd is
  // -1 and Tell does nothing.
  SendEnds() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~SendEnds() {
    if (m_fd >= 0) close(m_fd);
  }
  SendEnds(const SendEnds&) = delete;
  SendEnds& operator=(const SendEnds&) = delete;

  int Fd() const { return m_fd; }
  // From the send's thread.
  void Tell() {
    // Fails only when the count would overflow, and a count that high wakes the loop anyway.
    if (m_fd >= 0) eventfd_write(m_fd, 1);
  }
  // Forgets those told so far.
  void Reset() {
    eventfd_t count = 0;
    // One eventfd read returns the whole counter and zeroes it, so any number of Tells are
    // forgotten at once.
    eventfd_read(m_fd, &count);
  }
  // Sleeps until one is told.
  void Await() {
    pollfd watched = {m_fd, POLLIN, 0};
    // Waits without a timeout, and restarts the poll when a signal interrupts it.
    while (poll(&watched, 1, -1) < 0 && errno == EINTR) {
    }
    Reset();
  }

 private:
  int m_fd;
};

// One printer being served, on a thread and a platform object of its own.
struct Served {
  // Members are built in declaration order, so platform and listing exist before send's worker
  // starts. listing joins this thread's printers with the snapshot of the station's round. `ends`
  // is captured by reference, so the SendEnds must outlive every Served.
  Served(const platform::linux_os::LinuxPlatform& os,
         const platform::linux_os::PrinterSnapshot& snapshot, cli::Sighting<Printer> seen,
         const std::string& path, SendEnds& ends)
      : platform(os.ForAnotherThread()),
        listing(platform.Printers(), snapshot),
        sighting(std::move(seen)),
        send(platform, path, sighting.printer.port, terminal::StopRequested,
             [&ends] { ends.Tell(); }) {}

  platform::linux_os::LinuxPlatform platform;
  platform::linux_os::PrinterSnapshot listing;
  cli::Sighting<Printer> sighting;
  runner::BackgroundSend send;  // last: its worker ends before the rest goes
};

class StationRun {
 public:
  // m_watch is built from m_ends's descriptor, which works because m_ends is declared, and so
  // constructed, before m_watch.
  StationRun(Console& console, platform::linux_os::LinuxPlatform& os,
             const platform::linux_os::Roots& roots, const cli::Arguments& arguments)
      : m_console(console),
        m_os(os),
        m_roots(roots),
        m_arguments(arguments),
        m_watch(StopFd(), m_ends.Fd()) {}

  int Run() {
    // A refused file ends the run with the report, ending and JSON result a send would give,
    // before any printer is looked for.
    if (const auto refusal = CheckImage(m_arguments.file, m_stamp)) {
      TellReport(m_console, *refusal, "");
      const cli::Ending ending = cli::EndingOf(refusal->outcome);
      if (m_arguments.json) WriteResult(m_console, nullptr, ending, *refusal);
      return cli::StatusOf(ending);
    }
    TellWaiting();
    for (;;) {
      // Reaped first, so the book is told which plugs ended before ServeNew lists, and `ended` can
      // show whether the station just became idle.
      const bool ended = TakeEnded();
      // Stop and file change are checked only while the book is open, and this loop never reopens
      // it.
      if (!m_book.Closed()) {
        if (StopRequested()) {
          m_book.Close();
        } else if (ImageChanged(m_arguments.file, m_stamp)) {
          m_changed = true;
          m_book.Close();
          m_console.ErrLine(
              std::string(kProgram) + ": " +
              Format(Tr("%s：固件文件在工作站运行时被改动了（大小或修改时间），不再接受新的"
                        "打印机；正在发送的发完后结束"),
                     m_arguments.file.c_str()));
        }
      }
      // The run ends only when no new printer may come and TakeEnded has reaped every send in
      // flight.
      if (m_book.Closed() && m_serving.empty()) break;
      if (m_book.Closed()) {
        // Only the sends in flight are left to wait for.
        m_ends.Await();
        // Back to TakeEnded, which reports the send whose end woke the wait.
        continue;
      }
      const bool settling = ServeNew();
      // The waiting notice and its JSON object repeat only when the last send in flight just ended
      // and nothing new started, not on every idle round.
      if (ended && m_serving.empty()) TellWaiting();
      // kSettleRetry while a newly met node still refuses this user, so it is tried again soon;
      // kRescanInterval otherwise.
      if (m_watch.Wait(settling ? platform::linux_os::kSettleRetry
                                : platform::linux_os::kRescanInterval) ==
          platform::linux_os::Wake::kWoken) {
        // Clears the send-end counter; the next round's TakeEnded finds finished sends by their
        // Done flag, not by this count.
        m_ends.Reset();
      }
    }
    return Summarise();
  }

 private:
  // Lists the printers and starts a send to each plug not met before. True if a node met for the
  // first time still refuses this user, as it may until the device manager has given it its
  // group: it is looked at again soon.
  bool ServeNew() {
    // One snapshot per round, handed to every Served started in it.
    const platform::linux_os::PrinterSnapshot snapshot(m_os.Printers());
    // Node path, widened to match Printer::node, to its plug identity; a printer whose node is not
    // in this map is skipped below.
    std::map<std::wstring, std::string> plugs;
    for (const auto& listed : m_os.Printers().Printers()) {
      plugs[platform::linux_os::WideFromUtf8(listed.devicePath)] = listed.plug;
    }
    const std::vector<Printer> printers = FindPrinters(m_os, m_roots);
    m_unheld.Tell(m_console, printers);
    std::vector<cli::Sighting<Printer>> present;
    bool settling = false;
    for (const Printer& printer : OursReachable(printers)) {
      const auto plug = plugs.find(printer.node);
      if (plug == plugs.end()) continue;
      // Settling is checked only for plugs the book does not know, so a plug already met is never
      // delayed by it.
      if (!m_book.Known(plug->second) &&
          m_settling.StillSettling(Utf8FromWide(printer.node.c_str()))) {
        settling = true;
        continue;
      }
      present.push_back({plug->second, printer});
    }
    for (cli::Sighting<Printer>& sighting : m_book.Listed(present)) {
      if (m_arguments.verbose) {
        m_console.ErrLine(Format(Tr("%s：开始发送"), Named(sighting.printer).c_str()));
      }
      // Each Served stays at one address through unique_ptr, which its send's thread and callback
      // rely on while the list changes.
      m_serving.push_back(
          std::make_unique<Served>(m_os, snapshot, std::move(sighting), m_arguments.file, m_ends));
    }
    return settling;
  }

  // Tells the sends that have ended; true if there was one.
  bool TakeEnded() {
    bool any = false;
    for (auto served = m_serving.begin(); served != m_serving.end();) {
      if (!(*served)->send.Done()) {
        ++served;
        continue;
      }
      TellResult(**served);
      m_book.Ended((*served)->sighting.plug);
      // Erasing destroys the Served, whose BackgroundSend goes first as its last member; Done was
      // true, so its worker has finished.
      served = m_serving.erase(served);
      any = true;
    }
    return any;
  }

  void TellResult(Served& served) {
    const cli::Report& report = served.send.Result();
    // Every reaped send counts as served; only kSent counts as sent, and any other outcome, a
    // stopped send included, counts as failed.
    ++m_tally.served;
    if (report.outcome == transfer::Outcome::kSent) {
      ++m_tally.sent;
    } else {
      ++m_tally.failed;
    }
    const Printer& printer = served.sighting.printer;
    // With --json the result object replaces the text line rather than joining it.
    if (m_arguments.json) {
      WriteResult(m_console, &printer, cli::EndingOf(report.outcome), report);
    } else {
      std::string message = report.message;
      // Newlines are flattened so each printer's outcome stays on one line.
      std::replace(message.begin(), message.end(), '\n', ' ');
      m_console.OutLine(
          TimeNow() + "  " + Utf8FromWide(printer.port.c_str()) + "  " +
          Utf8FromWide(printer.node.c_str()) + "  " +
          Format(Tr("序列号 %s"), printer.serial.empty() ? "-" : printer.serial.c_str()) + "  " +
          Format(Tr("%llu / %llu 字节"), static_cast<unsigned long long>(report.sent),
                 static_cast<unsigned long long>(report.total)) +
          "  " + message);
    }
    // The errno line goes to standard error in both modes.
    if (report.openError != 0) {
      m_console.ErrLine(std::string(kProgram) + ": " + report.openedName + ": " +
                        std::strerror(report.openError));
    }
  }

  void TellWaiting() {
    m_console.ErrLine(std::string(kProgram) + ": " +
                      Format(Tr("等待本工具的打印机（%s:%s）接上，每台发送一次 %s；按 Ctrl-C 结束"),
                             TAVI_VENDOR_ID, TAVI_PRODUCT_ID, m_arguments.file.c_str()));
    if (m_arguments.json) {
      // The size comes from the stamp, which is the size of the file as checked.
      m_console.Out(cli::WaitingJson(m_arguments.file, static_cast<std::uint64_t>(m_stamp.size),
                                     std::chrono::system_clock::now()));
    }
  }

  int Summarise() {
    // A changed file outranks failures, and a run that served no printer ends with kSent.
    const int status = m_changed             ? cli::kImageChanged
                       : m_tally.failed == 0 ? cli::kSent
                                             : cli::kSendFailed;
    m_console.Tell(std::string(kProgram) + ": " + cli::SummaryText(m_tally));
    if (m_arguments.json) {
      m_console.Out(cli::SummaryJson(
          m_tally, m_changed ? cli::StationEnd::kFileChanged : cli::StationEnd::kStopped, status,
          std::chrono::system_clock::now()));
    }
    return status;
  }

  Console& m_console;
  platform::linux_os::LinuxPlatform& m_os;
  const platform::linux_os::Roots& m_roots;
  const cli::Arguments& m_arguments;
  ImageStamp m_stamp;
  cli::StationBook m_book;
  cli::StationTally m_tally;
  bool m_changed = false;
  UnheldNotices m_unheld;
  platform::linux_os::NodeSettling m_settling;
  SendEnds m_ends;  // before the sends, which tell it their ends
  platform::linux_os::PrinterWatch m_watch;
  // std::list, so erasing while TakeEnded iterates leaves the other entries in place. Declared
  // last, so on destruction the sends end before m_ends and m_watch go.
  std::list<std::unique_ptr<Served>> m_serving;
};

}  // namespace

int Station(Console& console, platform::linux_os::LinuxPlatform& os,
            const platform::linux_os::Roots& roots, const cli::Arguments& arguments) {
  // StationRun lives only for this call; its members hold references to the arguments given here.
  return StationRun(console, os, roots, arguments).Run();
}

}  // namespace terminal
