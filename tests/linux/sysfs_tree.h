// Small sysfs and /dev trees in a temporary folder, holding fake printers where the kernel puts a
// usblp printer's entries: the class link, the node's uevent and device link, the USB interface
// and device.
#pragma once

#include <string>

#include "tests/printers/fake_printer.h"

namespace sysfs_tree {

class Tree {
 public:
  Tree();
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // Adds the printer's sysfs entries and, when the printer driver holds it, its device node (an
  // empty regular file).
  void Add(const fake::Printer& printer);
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
