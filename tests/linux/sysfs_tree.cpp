/*
 * Builds a throwaway sys and dev tree under a fresh temporary folder for tests. The constructor
 * makes the root and its class/usbmisc and dev/usb folders. Add lays out each fake printer's
 * entries as fake::SysfsOf lists them, the Remove methods delete single entries, and the
 * destructor deletes the whole tree. Every path is built from m_root through sys() and dev().
 */
#include "tests/linux/sysfs_tree.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/printers/sysfs_layout.h"

namespace sysfs_tree {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  // Parents are made first, so an attribute can sit in a folder no entry created.
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

Tree::Tree() {
  char pattern[] = "/tmp/tavi-sysfs-XXXXXX";
  // mkdtemp replaces the six X characters in place and creates the folder, so pattern then holds
  // the root's path.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  m_root = pattern;
  fs::create_directories(sys() + "/class/usbmisc");
  fs::create_directories(dev() + "/usb");
}

Tree::~Tree() {
  std::error_code ignored;
  // The error_code overload keeps remove_all from throwing out of the destructor.
  fs::remove_all(m_root, ignored);
}

std::string Tree::NodePath(unsigned number) const {
  return dev() + "/usb/lp" + std::to_string(number);
}

void Tree::Add(const fake::Printer& printer) {
  for (const fake::SysfsEntry& entry : fake::SysfsOf(printer)) {
    const fs::path folder = sys() + "/" + entry.path;
    fs::create_directories(folder);
    for (const auto& [name, value] : entry.attributes) WriteText(folder / name, value + "\n");
    for (const auto& [name, target] : entry.links)
      fs::create_directory_symlink(target, folder / name);
    // Entries without a device node get no uevent, class link or /dev file.
    if (entry.node.empty()) continue;
    WriteText(folder / "uevent", "MAJOR=" + std::to_string(entry.major) +
                                     "\nMINOR=" + std::to_string(entry.minor) +
                                     "\nDEVNAME=" + entry.node + "\n");
    const fs::path classEntry =
        sys() + "/class/" + entry.subsystem + "/" + folder.filename().string();
    // The link is relative to class/<subsystem>, so it resolves inside the temporary tree: a
    // folder sys/a/lp0 linked from class/usbmisc points to ../../a/lp0.
    fs::create_directory_symlink(fs::relative(folder, classEntry.parent_path()), classEntry);
    WriteText(dev() + "/" + entry.node, "");
  }
}

void Tree::RemoveClassEntry(unsigned number) {
  fs::remove(sys() + "/class/usbmisc/lp" + std::to_string(number));
}

void Tree::RemoveNode(unsigned number) { fs::remove(NodePath(number)); }

}  // namespace sysfs_tree
