// Printers faked with umockdev for the real Linux program: each is a usblp node in a fake sysfs
// with its USB interface and device, and a /dev/usb/lpN whose writes this process receives (and
// can cut short or fail), or a pseudo-terminal where a write waits in the kernel. The program runs
// as a child under umockdev's preload, its standard output and error read through pipes or a
// pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/printers/fake_printer.h"

namespace printer_bed {

// A printer of the bed: its description, which a test may change while the program runs
// (takesNothing), and what happened to it.
struct Attached : fake::Printer {
  // The bytes taken, and the length of each write as it arrived (a slow write is counted before
  // it is taken).
  std::string received;
  std::vector<int> writeLengths;
  // At a kernel node: bytes written and not taken yet.
  std::size_t waiting = 0;
  // Opens of the node that reached umockdev (a failing open of a vanished node counts too; its
  // preload reports no closes).
  int opens = 0;
};

struct ToolRun {
  int status = -1;  // the exit status, or -1 when the program did not exit by itself
  int signal = 0;   // the signal that ended it, when one did
  std::string out;
  std::string err;
  long peakMemoryKiB = 0;  // the program's VmHWM
  double cpuSeconds = 0;   // its user and system time
  double seconds = 0;      // from its start to its end
};

// Where the program's standard output and error go: pipes or a pseudo-terminal read into the
// run's texts, or this process's own, left uncollected.
enum class ErrorStream { kPipe, kTerminal, kInherit };

// Standard output other than the collected one (unless both streams are inherited).
enum class OutputStream {
  kCollected,
  kClosedPipe,  // a pipe nobody reads any more, as in `| true`
  kFull,        // /dev/full: every write fails with ENOSPC
};

struct RunOptions {
  OutputStream output = OutputStream::kCollected;
  // The pseudo-terminal's width, for ErrorStream::kTerminal (0: none set).
  unsigned short terminalColumns = 0;
  // Set in the program's environment, NAME and value.
  std::vector<std::pair<std::string, std::string>> environment;
  // Called after each write a printer took, with the child's process id.
  std::function<void(const Attached& printer, pid_t child)> onWrite;
  // Called while the program runs, every millisecond or so and whenever more of its standard
  // error arrived, with all of that so far.
  std::function<void(const std::string& err, pid_t child)> whileRunning;
};

class Bed {
 public:
  Bed();
  ~Bed();
  Bed(const Bed&) = delete;
  Bed& operator=(const Bed&) = delete;

  // Plugs a printer in; also while a run goes on (from a callback of it).
  Attached& Add(const fake::Printer& printer);
  // Takes the fake device node of printer N away, leaving its sysfs entries.
  void RemoveNode(unsigned number);
  // Unplugs printer N: its USB device goes, with its interface and node. What waits at the node
  // is answered as failed. Also while a run goes on; N may be plugged in again after.
  void Unplug(unsigned number);
  // The printer driver takes printer N's interface, which another driver or none held: its node
  // appears. Also while a run goes on.
  void Hold(unsigned number);

  // The real file behind printer N's fake device node.
  std::string Node(unsigned number) const;

  // Runs the Linux program with these arguments (bounded in time) and collects what it printed.
  // A run may be started from a callback of another; the first goes on meanwhile.
  ToolRun RunTool(const std::vector<std::string>& arguments, ErrorStream errorStream,
                  RunOptions options = {});
  // Later runs are of a user outside the node's group ("nobody"): the fake trees stay readable,
  // the node is its owner's alone.
  void RunAsOtherUser();

  // The same for another program (found on PATH), arguments after its name.
  ToolRun RunProgram(const std::vector<std::string>& argv, ErrorStream errorStream,
                     RunOptions options = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace printer_bed
