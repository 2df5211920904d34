#include "linux/language/language.h"

#include "cli/english.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace language {
namespace {

bool speaksSource = true;

const char* CatalogueLookup(const char* text) { return dgettext(kDomain, text); }

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool IsPlainC(const std::string& locale) {
  return locale.empty() || locale == "C" || locale == "POSIX";
}

// The forms gettext looks for a language under, most precise first: zh_CN.UTF-8@x, zh_CN, zh.
std::vector<std::string> Forms(const std::string& wish) {
  std::vector<std::string> forms{wish};
  const std::string territory = wish.substr(0, wish.find_first_of(".@"));
  if (territory != forms.back()) forms.push_back(territory);
  const std::string plain = territory.substr(0, territory.find('_'));
  if (plain != forms.back()) forms.push_back(plain);
  return forms;
}

bool CatalogueIn(const std::string& folder, const std::string& name) {
  struct stat status = {};
  const std::string path = folder + "/" + name + "/LC_MESSAGES/" + kDomain + ".mo";
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

Wishes WishesOfEnvironment() {
  return {Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG"), Variable("LANGUAGE")};
}

std::string Choose(const Wishes& wishes, const std::function<bool(const std::string&)>& installed) {
  std::string locale = wishes.lcAll;
  if (locale.empty()) locale = wishes.lcMessages;
  if (locale.empty()) locale = wishes.lang;
  if (IsPlainC(locale)) return kFallback;
  std::vector<std::string> asked;
  std::string::size_type start = 0;
  while (!wishes.language.empty()) {
    const auto end = wishes.language.find(':', start);
    const std::string entry = wishes.language.substr(start, end - start);
    if (!entry.empty()) asked.push_back(entry);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (asked.empty()) asked.push_back(locale);
  for (const std::string& wish : asked) {
    for (const std::string& form : Forms(wish)) {
      if (installed(form)) return form;
    }
    // Chinese in any territory, written as the texts are, until it has a catalogue of its own.
    if (Forms(wish).back() == "zh") return kSource;
  }
  return kFallback;
}

std::string CatalogueFolder() {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", &self[0], self.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) return "";
  self.resize(static_cast<std::size_t>(length));
  const std::string bin = self.substr(0, self.rfind('/'));
  return bin.substr(0, bin.rfind('/') + 1) + "share/locale";
}

void SpeakUsersLanguage(const std::string& folder) {
  std::setlocale(LC_ALL, "");
  // English is compiled in: it is there whether or not its catalogue is on the disk.
  Speak(folder, Choose(WishesOfEnvironment(), [&folder](const std::string& name) {
          return name == kFallback || CatalogueIn(folder, name);
        }));
}

void Speak(const std::string& folder, const std::string& name) {
  speaksSource = name == kSource;
  if (speaksSource) {
    cli::SetLookup(nullptr);
    return;
  }
  // A system may leave the catalogues out (path-exclude of share/locale): English then comes
  // from within the program.
  if (name == kFallback && !CatalogueIn(folder, name)) {
    cli::SetLookup(cli::English);
    return;
  }
  cli::SetLookup(CatalogueLookup);
  bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  // gettext reads its languages from LANGUAGE, which it ignores in the plain C locale only;
  // C.UTF-8 is the same locale by another name, and is always there.
  setenv("LANGUAGE", name.c_str(), 1);
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (messages == nullptr || IsPlainC(messages)) std::setlocale(LC_MESSAGES, "C.UTF-8");
}

bool SpeaksSource() { return speaksSource; }

}  // namespace language
