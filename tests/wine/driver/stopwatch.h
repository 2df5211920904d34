// Seconds since construction, from the performance counter.
#pragma once

#include <windows.h>

namespace driver {

class Stopwatch {
 public:
  Stopwatch() { ::QueryPerformanceCounter(&m_begin); }
  double Seconds() const {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    // The counter's difference over its ticks per second: with a frequency of 10,000,000, a
    // difference of 25,000,000 ticks gives 2.5 seconds.
    return static_cast<double>(now.QuadPart - m_begin.QuadPart) /
           static_cast<double>(frequency.QuadPart);
  }

 private:
  LARGE_INTEGER m_begin{};
};

}  // namespace driver
