#include "tests/linux/sysfs_tree.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sysfs_tree {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

Tree::Tree() {
  char pattern[] = "/tmp/tavi-sysfs-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  m_root = pattern;
  fs::create_directories(sys() + "/class/usbmisc");
  fs::create_directories(dev() + "/usb");
}

Tree::~Tree() {
  std::error_code ignored;
  fs::remove_all(m_root, ignored);
}

std::string Tree::NodePath(unsigned number) const {
  return dev() + "/usb/lp" + std::to_string(number);
}

void Tree::Add(const Printer& printer) {
  const std::string name = "lp" + std::to_string(printer.number);
  const std::string interfaceName =
      printer.busPath + ":1." + std::to_string(printer.interfaceNumber);
  const fs::path device = sys() + "/devices/pci0000:00/0000:00:14.0/usb1/" + printer.busPath;
  const fs::path usbInterface = device / interfaceName;
  const fs::path node = usbInterface / "usbmisc" / name;

  WriteText(device / "idVendor", printer.vendor + "\n");
  WriteText(device / "idProduct", printer.product + "\n");
  if (!printer.serial.empty()) WriteText(device / "serial", printer.serial + "\n");
  WriteText(device / "bNumInterfaces", " " + std::to_string(printer.interfaces) + "\n");
  char number[8];
  std::snprintf(number, sizeof(number), "%02x\n", printer.interfaceNumber);
  WriteText(usbInterface / "bInterfaceNumber", number);
  WriteText(usbInterface / "bInterfaceClass", "07\n");
  WriteText(node / "uevent",
            "MAJOR=180\nMINOR=" + std::to_string(printer.number) + "\nDEVNAME=usb/" + name + "\n");
  fs::create_directory_symlink("../../../" + interfaceName, node / "device");
  fs::create_directory_symlink(fs::relative(node, sys() + "/class/usbmisc"),
                               sys() + "/class/usbmisc/" + name);
  WriteText(NodePath(printer.number), "");
}

void Tree::RemoveClassEntry(unsigned number) {
  fs::remove(sys() + "/class/usbmisc/lp" + std::to_string(number));
}

void Tree::RemoveNode(unsigned number) { fs::remove(NodePath(number)); }

}  // namespace sysfs_tree
