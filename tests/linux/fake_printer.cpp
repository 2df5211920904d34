// A simulated printer for trying the Linux program by hand: runs tavi_marlo with the given
// arguments against one umockdev printer of this tool's kind, on this terminal, and stores what
// the printer received in CAPTURE.
//
//   tavi_fake_printer CAPTURE MILLISECONDS_PER_WRITE [tavi_marlo's arguments...]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/linux/printer_bed.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CAPTURE MILLISECONDS_PER_WRITE [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  printer_bed::Bed bed;
  printer_bed::FakePrinter wanted;
  wanted.writeMilliseconds = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  const printer_bed::FakePrinter& printer = bed.Add(wanted);
  const std::vector<std::string> arguments(argv + 3, argv + argc);
  const printer_bed::ToolRun run = bed.RunTool(arguments, printer_bed::ErrorStream::kInherit);
  std::ofstream(argv[1], std::ios::binary) << printer.received;
  return run.status < 0 ? 1 : run.status;
}
