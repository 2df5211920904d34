/*
 * Reads a PE file into an Image for the static checks. ReadImage loads the whole file and hands it
 * to Parser, which reads the headers and the section table first, because every later step maps
 * relative virtual addresses to file offsets through those sections. It then lists the import and
 * delay-import DLLs, counts the delay-loaded slots that point into code, and descends the
 * three-level resource tree, collecting each leaf. Damage ends the parse with a short reason,
 * which ReadImage prefixes with the path.
 */
#include "pe_image.h"

#include <algorithm>

#include "files.h"
#include "formats/text.h"

namespace pe {
namespace {

constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::size_t kDirectoryImport = 1;
constexpr std::size_t kDirectoryResource = 2;
constexpr std::size_t kDirectoryRelocations = 5;
constexpr std::size_t kDirectoryDelayImport = 13;
constexpr std::uint32_t kHighBit = 0x80000000u;
// Levels 0 and 1 hold directories, and level 2 holds only data entries.
constexpr int kResourceLevels = 3;  // type, name, language
// Far above what a small program holds; bounds loops over counts read from a damaged file.
constexpr std::size_t kMaxEntries = 4096;

struct Section {
  std::uint32_t address, size, fileOffset, fileSize, characteristics;
};

class Parser {
 public:
  explicit Parser(const Bytes& file) : m_in(file) {}

  bool Parse(Image& image, std::string& error) {
    if (m_in.U16(0) != 0x5A4D) return Fail(error, "no MZ header");
    // The 32-bit value at 0x3C is the file offset of the PE signature.
    const std::size_t pe = m_in.U32(0x3C);
    if (m_in.U32(pe) != kPeSignature) return Fail(error, "no PE signature");
    image.machine = m_in.U16(pe + 4);
    image.characteristics = m_in.U16(pe + 22);
    const std::size_t sectionCount = m_in.U16(pe + 6);
    const std::size_t optionalSize = m_in.U16(pe + 20);
    const std::size_t optional = pe + 24;
    image.magic = m_in.U16(optional);
    if (image.magic != kMagicPe32 && image.magic != kMagicPe32Plus) {
      return Fail(error, "unknown optional header magic");
    }
    image.subsystem = m_in.U16(optional + 68);
    image.dllCharacteristics = m_in.U16(optional + 70);
    const bool pe32 = image.magic == kMagicPe32;
    // A PE32 image base is 4 bytes at 28, after the data base; a PE32+ one is 8 bytes at 24.
    m_imageBase = pe32 ? m_in.U32(optional + 28) : m_in.U64(optional + 24);
    m_pointerSize = pe32 ? 4 : 8;
    // The data directories start at 96 or 112, with their count in the 4 bytes just before.
    const std::size_t directories = optional + (pe32 ? 96 : 112);
    const std::size_t directoryCount = m_in.U32(directories - 4);

    // The section table starts after the optional header's declared size, not a fixed one, and
    // each header in it is 40 bytes.
    const std::size_t sections = optional + optionalSize;
    for (std::size_t i = 0; i < sectionCount && m_in.Ok(); ++i) {
      const std::size_t at = sections + 40 * i;
      m_sections.push_back({m_in.U32(at + 12), m_in.U32(at + 8), m_in.U32(at + 20),
                            m_in.U32(at + 16), m_in.U32(at + 36)});
      const Bytes name = m_in.Slice(at, 8);  // padded with zeros, unterminated when 8 long
      image.sections.push_back({std::string(name.begin(), std::find(name.begin(), name.end(), 0)),
                                m_sections.back().characteristics});
    }
    auto directory = [&](std::size_t index) {
      return index < directoryCount ? m_in.U32(directories + 8 * index) : 0;
    };
    auto directorySize = [&](std::size_t index) {
      return index < directoryCount ? m_in.U32(directories + 8 * index + 4) : 0;
    };
    image.relocationsSize = directorySize(kDirectoryRelocations);
    if (!m_in.Ok()) return Fail(error, "truncated headers");

    // Import descriptors are 20 bytes with the DLL name's address at 12; delay-import ones are 32
    // bytes with it at 4.
    if (!Imports(directory(kDirectoryImport), 20, 12, image.imports) ||
        !Imports(directory(kDirectoryDelayImport), 32, 4, image.delayImports) ||
        !DelaySlots(directory(kDirectoryDelayImport), image)) {
      return Fail(error, "damaged import table");
    }
    const std::uint32_t resources = directory(kDirectoryResource);
    if (resources != 0) {
      std::size_t root = 0;
      // This also fails when the address falls in a section's zero-filled tail past its raw data.
      if (!Offset(resources, root)) return Fail(error, "resource directory outside every section");
      m_resourceBase = root;
      Resource path;
      if (!ResourceDirectory(root, 0, path, image.resources))
        return Fail(error, "damaged resource directory");
    }
    return true;
  }

 private:
  static bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
  }

  // The file offset of a relative virtual address.
  bool Offset(std::uint32_t rva, std::size_t& offset) const {
    for (const Section& s : m_sections) {
      // A section covers the larger of its two sizes. With address 0x1000, virtual size 0x300 and
      // raw size 0x200, the address 0x1250 gets an offset but returns false, having no bytes in
      // the file.
      const std::uint32_t extent = s.size > s.fileSize ? s.size : s.fileSize;
      if (rva >= s.address && rva - s.address < extent) {
        offset = static_cast<std::size_t>(s.fileOffset) + (rva - s.address);
        return rva - s.address < s.fileSize;
      }
    }
    return false;
  }

  // Both the import and the delay-import tables are arrays of fixed-size descriptors that name
  // their DLL by address, ended by a descriptor without a name.
  bool Imports(std::uint32_t table, std::size_t descriptorSize, std::size_t nameField,
               std::vector<std::string>& names) {
    if (table == 0) return true;
    std::size_t at = 0;
    if (!Offset(table, at)) return false;
    // A table with no terminator within kMaxEntries descriptors fails at the end.
    for (std::size_t i = 0; i < kMaxEntries; ++i, at += descriptorSize) {
      const std::uint32_t nameRva = m_in.U32(at + nameField);
      if (!m_in.Ok()) return false;
      if (nameRva == 0) return true;
      std::size_t name = 0;
      if (!Offset(nameRva, name)) return false;
      names.push_back(m_in.Text8(name));
    }
    return false;
  }

  // Walks each delay-import descriptor's name table and its slots side by side.
  bool DelaySlots(std::uint32_t table, Image& image) {
    if (table == 0) return true;
    std::size_t at = 0;
    if (!Offset(table, at)) return false;
    for (std::size_t i = 0; i < kMaxEntries; ++i, at += 32) {
      // A descriptor without a DLL name ends the table; Ok catches a failed read of that field.
      if (m_in.U32(at + 4) == 0) return m_in.Ok();
      std::size_t slot = 0;
      std::size_t name = 0;
      // The slots are at 12 and the name table at 16, both pointer-sized and walked in step.
      if (!Offset(m_in.U32(at + 12), slot) || !Offset(m_in.U32(at + 16), name)) return false;
      for (std::size_t j = 0; j < kMaxEntries; ++j, slot += m_pointerSize, name += m_pointerSize) {
        const std::uint64_t entry = m_pointerSize == 4 ? m_in.U32(name) : m_in.U64(name);
        if (!m_in.Ok()) return false;
        if (entry == 0) break;
        const std::uint64_t value = m_pointerSize == 4 ? m_in.U32(slot) : m_in.U64(slot);
        ++image.delayFunctions;
        // Counted when the slot's value points into an executable section, where the loading stub
        // lies.
        if (InCode(value)) ++image.delaySlotsIntoCode;
      }
    }
    return false;
  }

  bool InCode(std::uint64_t address) const {
    // Slots hold absolute addresses, so the image base comes off first.
    if (address < m_imageBase) return false;
    const std::uint64_t rva = address - m_imageBase;
    return std::any_of(m_sections.begin(), m_sections.end(), [rva](const Section& s) {
      return (s.characteristics & kSectionExecutable) != 0 && rva >= s.address &&
             rva - s.address < s.size;
    });
  }

  ResourceId Id(std::uint32_t field) {
    ResourceId id;
    // High bit clear: the id is the low 16 bits. Set: the rest is an offset from the resource root
    // to a 16-bit count and that many UTF-16 units.
    if ((field & kHighBit) == 0) {
      id.number = static_cast<std::uint16_t>(field);
      return id;
    }
    const std::size_t at = m_resourceBase + (field & ~kHighBit);
    id.name = m_in.Counted16(at + 2, m_in.U16(at));
    return id;
  }

  bool ResourceDirectory(std::size_t at, int level, Resource& path, std::vector<Resource>& out) {
    // The named and numbered entry counts sit at 12 and 14; the 8-byte entries follow the 16-byte
    // header.
    const std::size_t count = std::size_t{m_in.U16(at + 12)} + m_in.U16(at + 14);
    if (!m_in.Ok() || count > kMaxEntries) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t entry = at + 16 + 8 * i;
      const std::uint32_t nameField = m_in.U32(entry);
      const std::uint32_t target = m_in.U32(entry + 4);
      if (!m_in.Ok()) return false;
      const bool isDirectory = (target & kHighBit) != 0;
      // Directories come only at levels 0 and 1 and data only at level 2, which also bounds the
      // recursion at three deep.
      if (isDirectory != (level < kResourceLevels - 1)) return false;
      // path is shared down the recursion, so the type and name set here hold for every leaf
      // below.
      if (level == 0) path.type = Id(nameField);
      if (level == 1) path.name = Id(nameField);
      if (isDirectory) {
        if (!ResourceDirectory(m_resourceBase + (target & ~kHighBit), level + 1, path, out))
          return false;
        continue;
      }
      path.language = static_cast<std::uint16_t>(nameField);
      // A data entry holds a virtual address at 0 and a size at 4; unlike the tree's own offsets,
      // that address goes through Offset.
      const std::size_t data = m_resourceBase + target;
      std::size_t offset = 0;
      if (!Offset(m_in.U32(data), offset)) return false;
      path.data = m_in.Slice(offset, m_in.U32(data + 4));
      if (!m_in.Ok()) return false;
      out.push_back(path);
    }
    return true;
  }

  ByteReader m_in;
  std::vector<Section> m_sections;
  std::size_t m_resourceBase = 0;
  std::uint64_t m_imageBase = 0;
  std::size_t m_pointerSize = 4;
};

}  // namespace

bool ReadImage(const std::string& path, Image& image, std::string& error) {
  const Bytes file = ReadFile(path);
  if (file.empty()) {
    error = "cannot read " + path;
    return false;
  }
  // Reset so that an Image passed in again keeps nothing from an earlier read.
  image = Image{};
  image.fileSize = file.size();
  if (!Parser(file).Parse(image, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

const Resource* FindResource(const Image& image, std::uint16_t type, std::uint16_t name) {
  const auto found =
      std::find_if(image.resources.begin(), image.resources.end(), [&](const Resource& r) {
        // Empty names make only numeric ids match; the first match in directory order wins,
        // whatever its language.
        return r.type == ResourceId{type, {}} && r.name == ResourceId{name, {}};
      });
  return found == image.resources.end() ? nullptr : &*found;
}

std::string Describe(const ResourceId& id) {
  return id.name.empty() ? "#" + std::to_string(id.number) : Utf8(id.name);
}

}  // namespace pe
