// A simulated printer for trying the Linux program by hand and for measuring it: runs tavi_marlo
// (or, with --program, another program) against one umockdev printer of this tool's kind, on this
// terminal.
//
//   tavi_fake_printer [--capture FILE] [--slow MS] [--null-sink] [--peak-memory] [--timing]
//                     [--program NAME] -- ARGUMENTS...
//
//   --capture FILE  store what the printer received in FILE
//   --slow MS       the printer takes each write MS milliseconds late
//   --null-sink     the printer's node is /dev/null: writes cost nothing and are not kept
//   --peak-memory   print the program's peak memory (VmHWM, KiB) on standard error at the end
//   --timing        print the program's run time (seconds) on standard error at the end
//   --program NAME  run NAME (a path, or a name found on PATH) with ARGUMENTS instead of
//                   tavi_marlo
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/linux/printer_bed.h"

int main(int argc, char** argv) {
  std::string capture;
  std::string program;
  bool peakMemory = false;
  bool timing = false;
  fake::Printer wanted;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--capture" && hasValue) {
      capture = argv[++i];
    } else if (option == "--slow" && hasValue) {
      wanted.writeMilliseconds = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (option == "--program" && hasValue) {
      program = argv[++i];
    } else if (option == "--null-sink") {
      wanted.nullSink = true;
    } else if (option == "--timing") {
      timing = true;
    } else if (option == "--peak-memory") {
      peakMemory = true;
    } else {
      std::fprintf(stderr, "tavi_fake_printer: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  const std::vector<std::string> arguments(argv + (i < argc ? i + 1 : argc), argv + argc);

  printer_bed::Bed bed;
  const printer_bed::Attached& printer = bed.Add(wanted);
  printer_bed::ToolRun run;
  if (program.empty()) {
    run = bed.RunTool(arguments, printer_bed::ErrorStream::kInherit);
  } else {
    std::vector<std::string> command = {program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    run = bed.RunProgram(command, printer_bed::ErrorStream::kInherit);
  }
  if (!capture.empty()) std::ofstream(capture, std::ios::binary) << printer.received;
  if (peakMemory) std::fprintf(stderr, "peak memory: %ld KiB\n", run.peakMemoryKiB);
  if (timing) std::fprintf(stderr, "run time: %.6f s\n", run.seconds);
  return run.status < 0 ? 1 : run.status;
}
