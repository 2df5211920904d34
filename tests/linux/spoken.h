// What the Linux programs are to say in the language that the test runs in. The ctest entry
// names that language (TAVI_TEST_LANGUAGE: zh_CN, the texts' own, or a catalogue's) beside the
// locale it sets: that pairing is the tests' oracle of the language chosen. A text's translation
// is read from the built catalogue itself, by a reader of the test's own.
#pragma once

#include <string>

namespace spoken {

// "zh_CN" when TAVI_TEST_LANGUAGE is unset.
std::string Language();
bool Chinese();

// `text` (as written in the code) in the test's language; empty when its catalogue lacks it.
std::string Said(const std::string& text);
// The same in `language`, zh_CN or a catalogue's.
std::string SaidIn(const std::string& language, const std::string& text);
// A text with printf directives, formatted with its values after the lookup.
std::string SaidFormat(const char* text, ...) __attribute__((format(printf, 1, 2)));

// The system's description of `error` in the test's locale, as the program under test gets it.
std::string SystemSays(int error);

}  // namespace spoken
