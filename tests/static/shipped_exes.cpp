#include "shipped_exes.h"

#include <map>
#include <utility>

namespace shipped {

// Both load at a random address (dynamic base, with their relocations) and keep data out of
// execution (NX compatible); the 64-bit one also takes an address anywhere in its space (high
// entropy).
constexpr std::uint16_t kDynamicBase = 0x0040;
constexpr std::uint16_t kNxCompatible = 0x0100;
constexpr std::uint16_t kHighEntropy = 0x0020;

// The dialog appears without waiting for the common dialogs (and the shell DLLs they load) or for
// device setup, and the console program answers --help without device setup.
constexpr std::array<const char*, 2> kDialogDelayed = {"comdlg32.dll", "setupapi.dll"};
constexpr std::array<const char*, 2> kConsoleDelayed = {"setupapi.dll", nullptr};

const std::array<Build, 4> kBuilds{{
    {"i686", "TAVI_I686_DIR", TAVI_I686_EXE, pe::kMachineI386, pe::kMagicPe32,
     kDynamicBase | kNxCompatible, pe::kSubsystemWindowsGui, kDialogDelayed},
    {"x64", "TAVI_X64_DIR", TAVI_X64_EXE, pe::kMachineAmd64, pe::kMagicPe32Plus,
     kDynamicBase | kNxCompatible | kHighEntropy, pe::kSubsystemWindowsGui, kDialogDelayed},
    {"console_i686", "TAVI_I686_DIR", TAVI_I686_CONSOLE_EXE, pe::kMachineI386, pe::kMagicPe32,
     kDynamicBase | kNxCompatible, pe::kSubsystemWindowsConsole, kConsoleDelayed},
    {"console_x64", "TAVI_X64_DIR", TAVI_X64_CONSOLE_EXE, pe::kMachineAmd64, pe::kMagicPe32Plus,
     kDynamicBase | kNxCompatible | kHighEntropy, pe::kSubsystemWindowsConsole, kConsoleDelayed},
}};

const Build& I686() { return kBuilds[0]; }
const Build& X64() { return kBuilds[1]; }
const Build& ConsoleI686() { return kBuilds[2]; }

bool Load(const Build& build, const pe::Image*& image, std::string& error) {
  struct Loaded {
    bool ok;
    pe::Image image;
    std::string error;
  };
  static std::map<std::string, Loaded> cache;

  const std::string path = build.path;
  if (path.empty()) {
    error = std::string(build.variable) + " is not set: configure the native tree with -D" +
            build.variable + "=<the " + build.name + " build tree> (tools/build.sh does)";
    return false;
  }
  auto found = cache.find(path);
  if (found == cache.end()) {
    Loaded loaded{false, {}, {}};
    loaded.ok = pe::ReadImage(path, loaded.image, loaded.error);
    if (!loaded.ok) loaded.error += " (build the " + std::string(build.name) + " tree first)";
    found = cache.emplace(path, std::move(loaded)).first;
  }
  image = &found->second.image;
  error = found->second.error;
  return found->second.ok;
}

}  // namespace shipped
