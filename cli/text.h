// The texts both terminal programs show: written in Chinese, the language of the Windows dialog
// they share them with, and looked up in the language spoken through the lookup that the system's
// program installs (a catalogue on the disk, or one compiled in).
#pragma once

#include <string>

#if defined(_WIN32)
#define TAVI_PRINTF_FORMAT(index, first) __attribute__((format(gnu_printf, index, first)))
#else
#define TAVI_PRINTF_FORMAT(index, first) __attribute__((format(printf, index, first)))
#endif

namespace cli {

// A text's translation in the language spoken, or the text itself where it has none.
using Lookup = const char* (*)(const char* text);

// The lookup from now on; null speaks the texts as written. Once at start, before any thread.
void SetLookup(Lookup lookup);

// `text` in the language spoken. Texts are marked for the catalogues' template by the call (Tr)
// or, where a table keeps them to be looked up later, by N_.
const char* Tr(const char* text) __attribute__((format_arg(1)));
constexpr const char* N_(const char* text) { return text; }

// printf's formatting into a string, for a looked-up text with its values: Format(Tr("...%s"), x).
std::string Format(const char* format, ...) TAVI_PRINTF_FORMAT(1, 2);

}  // namespace cli
