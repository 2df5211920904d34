// The benchmark's printer for timing a stream alone: a native program that drains a FIFO, which
// the simulated printer's device path points at, and says how long the bytes took to come, from
// the first to the last. The tool and the bare loop are timed the same way, at the receiving end,
// so the tool's finding of the printer and its message are left out, and so is the poll of a
// timed click. It samples one byte in 512 into a sum, so that what arrived can be compared with
// the image without slowing the drain behind the writer. The printer gadget's node in the VM
// never ends: there it reads the image's length and stops.
//   fifo_sink FIFO              bytes=N sum=S seconds=T
//   fifo_sink --bytes N NODE    the same, once N bytes came
//   fifo_sink --sum FILE        bytes=N sum=S  (of a file, to compare)
#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::uint64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

constexpr std::uint64_t kSampleEvery = 512;
// Larger than the FIFO holds: each read takes whatever is there.
unsigned char g_buffer[1 << 20];

}  // namespace

int main(int argc, char** argv) {
  const bool sumOnly = argc == 3 && std::strcmp(argv[1], "--sum") == 0;
  const bool counted = argc == 4 && std::strcmp(argv[1], "--bytes") == 0;
  if (argc != 2 && !sumOnly && !counted) {
    std::fprintf(stderr,
                 "usage: fifo_sink FIFO | fifo_sink --bytes N NODE | fifo_sink --sum FILE\n");
    return 2;
  }
  const std::uint64_t wanted = counted ? std::strtoull(argv[2], nullptr, 10) : UINT64_MAX;
  const int fd = open(argv[argc - 1], O_RDONLY);
  if (fd < 0) {
    std::perror("fifo_sink: open");
    return 1;
  }
  std::uint64_t total = 0;
  std::uint64_t sum = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  while (total < wanted) {
    const std::uint64_t room = wanted - total < sizeof g_buffer ? wanted - total : sizeof g_buffer;
    const ssize_t got = read(fd, g_buffer, static_cast<std::size_t>(room));
    if (got < 0) {
      std::perror("fifo_sink: read");
      return 1;
    }
    if (got == 0) break;
    last = NowNs();
    if (first == 0) first = last;
    const std::uint64_t end = total + static_cast<std::uint64_t>(got);
    for (std::uint64_t at = (total + kSampleEvery - 1) / kSampleEvery * kSampleEvery; at < end;
         at += kSampleEvery) {
      sum = sum * 1099511628211u + g_buffer[at - total] + 1;
    }
    total = end;
  }
  close(fd);
  std::printf("bytes=%" PRIu64 " sum=%016" PRIx64, total, sum);
  if (!sumOnly) std::printf(" seconds=%.6f", static_cast<double>(last - first) / 1e9);
  std::printf("\n");
  return 0;
}
