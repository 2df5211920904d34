// A signed addition past INT_MAX: the sanitized tree must end this program with
// UndefinedBehaviorSanitizer's report.
#include <climits>
#include <cstdio>

int main(int argc, char**) {
  // From outside, so the compiler cannot fold it.
  const int sum = INT_MAX - 1 + argc + 1;
  std::printf("the overflow went unnoticed: %d\n", sum);
  return 0;
}
