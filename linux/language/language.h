// The language the Linux programs speak: their texts are written in Chinese, the language of the
// Windows program they share them with, and looked up in a gettext catalogue for anyone else.
// The catalogues are po/*.po, installed as share/locale/LL/LC_MESSAGES/tavi_marlo.mo; English is
// also compiled in, for a system that leaves the catalogues out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/text.h"

namespace language {

// The name of the one catalogue (gettext's text domain) of both programs.
constexpr char kDomain[] = "tavi_marlo";
// The language of the texts as written, which needs no catalogue.
constexpr char kSource[] = "zh_CN";
// What everyone speaks whose languages have neither a catalogue nor Chinese among them.
constexpr char kFallback[] = "en";

// The user's wishes as the environment states them.
struct Wishes {
  std::string lcAll;
  std::string lcMessages;
  std::string lang;
  std::string language;  // GNU's LANGUAGE: a priority list, "zh_CN:en"
};
Wishes WishesOfEnvironment();

// The catalogue to speak for `wishes`: the first language asked for that has a catalogue
// (`installed` tells), or is Chinese (kSource); kFallback when none is. LANGUAGE counts, as with
// gettext, except in the C and POSIX locales, which mean English.
std::string Choose(const Wishes& wishes, const std::function<bool(const std::string&)>& installed);

// The catalogues of a program installed as PREFIX/bin/NAME, or of a build tree:
// PREFIX/share/locale.
std::string CatalogueFolder();

// Speaks what Choose gives for this process's environment, the lookup of the shared texts (cli::Tr)
// in its catalogue; once at start, before any thread.
void SpeakUsersLanguage(const std::string& folder);
// Speaks `name` (a catalogue, or kSource), whatever the locale: for a tool that writes each.
void Speak(const std::string& folder, const std::string& name);

bool SpeaksSource();

}  // namespace language
