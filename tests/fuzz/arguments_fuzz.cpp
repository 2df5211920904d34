// Command lines of any words, read by the terminal program's parser: the same words give the
// same reading whatever was read before; a usage error names its problem, anything else names
// none; a file or port read is one of the words, or the tail of one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "tests/fuzz/fields.h"
#include "linux/terminal/system_facts.h"

namespace {

using cli::Arguments;

constexpr std::size_t kMostWords = 8;

Arguments Parse(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {terminal::kProgram};
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  return cli::ParseArguments(static_cast<int>(argv.size() - 1), argv.data());
}

bool Same(const Arguments& a, const Arguments& b) {
  return a.action == b.action && a.verbose == b.verbose && a.all == b.all && a.json == b.json &&
         a.portGiven == b.portGiven && a.port == b.port && a.fileGiven == b.fileGiven &&
         a.file == b.file && a.problem == b.problem && a.offending == b.offending;
}

bool TailOfAWord(const std::vector<std::string>& words, const std::string& text) {
  for (const std::string& word : words) {
    if (word.size() >= text.size() &&
        word.compare(word.size() - text.size(), text.size(), text) == 0)
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = fuzz::Fields(data, size, kMostWords);
  while (!words.empty() && words.back().empty()) words.pop_back();
  const Arguments first = Parse(words);
  // Another command line between: no state of an earlier scan may leak into the next.
  Parse({"-v", "--port"});
  const Arguments again = Parse(words);
  if (!Same(first, again)) fuzz::Broken();
  const bool usageError = first.action == Arguments::Action::kUsageError;
  if (usageError != (first.problem != Arguments::Problem::kNone)) fuzz::Broken();
  if (usageError && cli::ProblemText(terminal::kSystem, first).empty()) fuzz::Broken();
  if (first.fileGiven && !TailOfAWord(words, first.file)) fuzz::Broken();
  if (first.portGiven && !TailOfAWord(words, first.port)) fuzz::Broken();
  return 0;
}
