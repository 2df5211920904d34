// The station's cost per printer, for tools/bench-station.sh: runs `tavi_marlo --station IMAGE`
// against umockdev printers plugged in back to back on two ports, each the moment the one before
// begins to take the image, each unplugged once it has taken all of it; prints figures: the
// station's processor time per printer, the wall time per printer, and the time between one
// printer's last byte and the next one's first write.
//
//   tavi_station_bench PRINTERS IMAGE
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/linux/printer_bed.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tavi_station_bench PRINTERS IMAGE\n");
    return 2;
  }
  const unsigned count = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  const std::string image = argv[2];
  std::ifstream in(image, std::ios::binary | std::ios::ate);
  const auto bytes = static_cast<std::size_t>(in.tellg());
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration time) {
    return std::chrono::duration<double, std::milli>(time).count();
  };

  printer_bed::Bed bed;
  std::vector<const printer_bed::Attached*> printers;
  std::vector<Clock::time_point> firstWrites;
  std::vector<Clock::time_point> wholes;
  Clock::time_point began;
  const auto plug = [&] {
    const auto index = static_cast<unsigned>(printers.size());
    fake::Printer printer = fake::Ours(index % 2, "BENCH" + std::to_string(index));
    // The kernel numbers each plug anew.
    printer.deviceNumber = 2 + index;
    printers.push_back(&bed.Add(printer));
  };
  // Each printer that has taken the whole image is unplugged.
  const auto unplugWhole = [&] {
    for (std::size_t i = wholes.size(); i < printers.size(); ++i) {
      if (printers[i]->received.size() < bytes) break;
      wholes.push_back(Clock::now());
      bed.Unplug(printers[i]->number);
    }
  };
  printer_bed::RunOptions options;
  options.onWrite = [&](const printer_bed::Attached& printer, pid_t) {
    if (printer.writeLengths.size() != 1) return;
    firstWrites.push_back(Clock::now());
  };
  // The next printer is plugged in as soon as one begins to take the image, so that it is there
  // when the station looks again, at the end of that one's send.
  options.whileRunning = [&](const std::string& err, pid_t child) {
    if (printers.empty()) {
      // The station is waiting.
      if (err.empty()) return;
      began = Clock::now();
      plug();
      return;
    }
    unplugWhole();
    if (printers.size() < count && firstWrites.size() == printers.size()) plug();
    if (wholes.size() == count && count > 0) {
      kill(child, SIGINT);
      wholes.push_back(Clock::now());  // once
    }
  };

  const printer_bed::ToolRun run =
      bed.RunTool({"--station", image}, printer_bed::ErrorStream::kPipe, options);

  std::size_t whole = 0;
  for (const auto* printer : printers) whole += printer->received.size() == bytes ? 1 : 0;
  std::printf("station: %u printers back to back, %zu bytes each, %zu sent whole, status %d\n",
              count, bytes, whole, run.status);
  if (count == 0 || wholes.size() <= count || firstWrites.size() != count) return 1;
  // From one printer's last byte to the next one's first write: the station's own work between
  // two printers, as it ends one send, lists the printers and starts the next.
  std::vector<double> gaps;
  for (std::size_t i = 1; i < count; ++i) gaps.push_back(ms(firstWrites[i] - wholes[i - 1]));
  std::sort(gaps.begin(), gaps.end());
  std::printf("station: processor time %.1f ms per printer (user and system, %.3f s in all)\n",
              run.cpuSeconds * 1000 / count, run.cpuSeconds);
  std::printf("station: wall time %.1f ms per printer, first plug to last byte\n",
              ms(wholes[count - 1] - began) / count);
  if (!gaps.empty()) {
    std::printf(
        "station: one printer's last byte to the next one's first write: median %.1f ms,"
        " slowest %.1f ms\n",
        gaps[gaps.size() / 2], gaps.back());
  }
  std::printf("station: peak memory (VmHWM) %ld KiB\n", run.peakMemoryKiB);
  return whole == count && run.status == 0 ? 0 : 1;
}
