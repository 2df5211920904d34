#include "windows/language.h"

#include <windows.h>

#include "cli/english.h"
#include "cli/text.h"

namespace wincli {

void SpeakUsersLanguage() {
  // Simplified and traditional Chinese alike read the texts as written.
  const bool chinese = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE;
  cli::SetLookup(chinese ? nullptr : cli::English);
}

}  // namespace wincli
