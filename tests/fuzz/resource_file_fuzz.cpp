// A compiled resource file (.res) of any bytes: the lookups by type and number, the icon group's
// PNG image and the dialog template found in it.
#include <cstddef>
#include <cstdint>

#include "formats/dialog_template.h"
#include "formats/resource_file.h"
#include "tests/fuzz/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pe::Bytes file(data, data + size);
  for (const std::uint16_t type :
       {pe::kResourceIcon, pe::kResourceDialog, pe::kResourceGroupIcon}) {
    for (const std::uint16_t id : {1, 102, 128}) {
      if (pe::FindInResFile(file, type, id).size() > size) fuzz::Broken();
    }
  }
  if (pe::PngOfIconGroup(file, 128).size() > size) fuzz::Broken();
  pe::DialogTemplate dialog;
  pe::DecodeDialogTemplate(pe::FindInResFile(file, pe::kResourceDialog, 102), dialog);
  return 0;
}
