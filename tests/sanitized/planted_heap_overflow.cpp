// A write one element past a heap block: the sanitized tree must end this program with
// AddressSanitizer's report.
#include <cstdio>
#include <memory>

int main(int argc, char**) {
  const auto block = std::make_unique<int[]>(4);
  // The index comes from outside, so the compiler cannot see the fault and drop it.
  block[static_cast<std::size_t>(argc) + 3] = 1;
  std::printf("the overflow went unnoticed: %d\n", block[0]);
  return 0;
}
