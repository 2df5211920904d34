// Printers faked with umockdev for the real Linux program: each is a usblp node in a fake sysfs
// with its USB interface and device, and a /dev/usb/lpN whose writes this process receives (and
// can cut short or fail). The program runs as a child under umockdev's preload, its standard
// output and error read through pipes or a pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace printer_bed {

struct FakePrinter {
  unsigned number = 0;
  std::string vendor = "0525";
  std::string product = "a4a8";
  std::string serial = "SIM0001";

  // Injections, by 0-based write number: that write takes only shortTakes bytes; from failFrom
  // on every write fails with failErrno, as an unplugged printer's do.
  int shortWriteAt = -1;
  int shortTakes = 0;
  int failFrom = -1;
  int failErrno = 0;
  // A slower printer: each write takes this long to be taken.
  unsigned writeMilliseconds = 0;
  // The node is a link to /dev/null instead: writes cost next to nothing and are not seen.
  bool nullSink = false;

  // What happened.
  std::string received;
  std::vector<int> writeLengths;
  // Opens of the node that reached umockdev (a failing open of a vanished node counts too; its
  // preload reports no closes).
  int opens = 0;
};

struct ToolRun {
  int status = -1;  // the exit status, or -1 when the program did not exit by itself
  std::string out;
  std::string err;
  long peakMemoryKiB = 0;  // the program's VmHWM
  double seconds = 0;      // from its start to its end
};

// Where the program's standard output and error go: pipes or a pseudo-terminal read into the
// run's texts, or this process's own, left uncollected.
enum class ErrorStream { kPipe, kTerminal, kInherit };

class Bed {
 public:
  Bed();
  ~Bed();
  Bed(const Bed&) = delete;
  Bed& operator=(const Bed&) = delete;

  FakePrinter& Add(const FakePrinter& printer);
  // Takes the fake device node of printer N away, leaving its sysfs entries.
  void RemoveNode(unsigned number);

  // Runs the Linux program with these arguments (bounded in time) and collects what it printed.
  // `onWrite` is called after each write a printer took, with the child's process id.
  ToolRun RunTool(const std::vector<std::string>& arguments, ErrorStream errorStream,
                  std::function<void(const FakePrinter& printer, pid_t child)> onWrite = nullptr);
  // Later runs are of a user outside the node's group ("nobody"): the fake trees stay readable,
  // the node is its owner's alone.
  void RunAsOtherUser();

  // The same for another program (found on PATH), arguments after its name.
  ToolRun RunProgram(const std::vector<std::string>& argv, ErrorStream errorStream);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace printer_bed
