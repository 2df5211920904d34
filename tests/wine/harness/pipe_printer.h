// A printer that takes what the test lets through: a FIFO it reads only when told, so that a
// send waits on it while the test works the program.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace harness {

class PipePrinter {
 public:
  explicit PipePrinter(const std::string& path) : m_path(path) {
    if (mkfifo(path.c_str(), 0600) == 0) m_reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  }
  PipePrinter(const PipePrinter&) = delete;
  PipePrinter& operator=(const PipePrinter&) = delete;
  ~PipePrinter() {
    if (m_reader >= 0) close(m_reader);
  }
  bool Ready() const { return m_reader >= 0; }

  // Waits until something was written, without taking it.
  bool WaitWritten(std::chrono::milliseconds wait) const {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      int pending = 0;
      if (ioctl(m_reader, FIONREAD, &pending) == 0 && pending > 0) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Takes what was written until `count` bytes came or nothing more came for `quiet`.
  std::string Drain(std::size_t count, std::chrono::milliseconds quiet) {
    std::string received;
    auto lastData = std::chrono::steady_clock::now();
    char buffer[65536];
    while (received.size() < count && std::chrono::steady_clock::now() - lastData < quiet) {
      const ssize_t got = read(m_reader, buffer, sizeof buffer);
      if (got > 0) {
        received.append(buffer, static_cast<std::size_t>(got));
        lastData = std::chrono::steady_clock::now();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return received;
  }

 private:
  std::string m_path;
  int m_reader = -1;
};

}  // namespace harness
