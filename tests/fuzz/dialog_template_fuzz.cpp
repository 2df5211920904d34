// An extended dialog template of any bytes: decoded, its classes named and its texts made UTF-8
// as the dialog program lays it out.
#include <cstddef>
#include <cstdint>

#include "formats/dialog_template.h"
#include "formats/text.h"
#include "tests/fuzz/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pe::Bytes bytes(data, data + size);
  pe::DialogTemplate dialog;
  const bool complete = pe::DecodeDialogTemplate(bytes, dialog);
  pe::Utf8(dialog.title);
  pe::Utf8(dialog.typeface);
  pe::ClassName(dialog.windowClass);
  for (const pe::DialogItem& item : dialog.items) {
    pe::ClassName(item.windowClass);
    pe::Utf8(item.title.name);
  }
  // Every item of a complete template was read, and each takes at least its fixed part.
  if (complete && dialog.items.size() * 24 > size) fuzz::Broken();
  return 0;
}
