// Small sysfs and /dev trees in a temporary folder, laid out as the kernel lays out a usblp
// printer: the class link, the node's uevent and device link, the USB interface and device.
#pragma once

#include <string>

namespace sysfs_tree {

struct Printer {
  unsigned number = 0;          // lpN
  std::string vendor = "0525";  // as sysfs spells them: lower case
  std::string product = "a4a8";
  std::string serial = "SIM0001";  // empty: the device has no serial attribute
  std::string busPath = "1-1";     // the USB device's folder name
  unsigned interfaces = 1;         // bNumInterfaces; above 1 a composite device
  unsigned interfaceNumber = 0;
};

class Tree {
 public:
  Tree();
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // Adds the printer's sysfs entries and its device node (an empty regular file).
  void Add(const Printer& printer);
  // Takes away what unplugging leaves behind: the class entry, or the device node.
  void RemoveClassEntry(unsigned number);
  void RemoveNode(unsigned number);

  std::string sys() const { return m_root + "/sys"; }
  std::string dev() const { return m_root + "/dev"; }
  std::string NodePath(unsigned number) const;

 private:
  std::string m_root;
};

}  // namespace sysfs_tree
