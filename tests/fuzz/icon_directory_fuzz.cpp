// An icon directory of any bytes, as an .ico file and as an icon group resource.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/icon_directory.h"
#include "tests/fuzz/fields.h"

namespace {

// A complete directory holds as many entries as its header counts, each within the data.
void CheckComplete(const pe::Bytes& bytes, const std::vector<pe::IconDirectoryEntry>& entries,
                   std::size_t entrySize) {
  const std::size_t counted = bytes.size() < 6 ? 0 : (bytes[4] | std::size_t{bytes[5]} << 8);
  if (bytes.size() < 6 || entries.size() != counted || 6 + counted * entrySize > bytes.size()) {
    fuzz::Broken();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pe::Bytes bytes(data, data + size);
  std::vector<pe::IconDirectoryEntry> entries;
  if (pe::DecodeIconFile(bytes, entries)) CheckComplete(bytes, entries, 16);
  if (pe::DecodeIconGroup(bytes, entries)) CheckComplete(bytes, entries, 14);
  return 0;
}
