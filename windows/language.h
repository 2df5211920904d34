// The language the console program speaks: Chinese, in which its texts are written, when the
// user's interface language is Chinese; English, compiled into the exe, otherwise.
#pragma once

namespace wincli {

// Once at start, before any thread.
void SpeakUsersLanguage();

}  // namespace wincli
