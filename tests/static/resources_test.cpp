// The shipped exe's resources: the main dialog, the icon, the version block and the manifest,
// all in Chinese (PRC), and the same bytes in the x64 twin.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/dialog_template.h"
#include "expected_icon.h"
#include "icon_checks.h"
#include "files.h"
#include "formats/icon_directory.h"
#include "pe_image.h"
#include "shipped_exes.h"
#include "formats/text.h"
#include "version_info.h"

namespace {

// The standard Windows resource type ordinals that pe::FindResource is keyed on; 2052 is 0x0804,
// the language that the Translation test spells out as bytes.
constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtDialog = 5;
constexpr std::uint16_t kRtGroupIcon = 14;
constexpr std::uint16_t kRtVersion = 16;
constexpr std::uint16_t kRtManifest = 24;
constexpr std::uint16_t kChinesePrc = 2052;

constexpr std::uint16_t kMainDialog = 102;
constexpr std::uint16_t kVersionBlock = 1;
constexpr std::uint16_t kProcessManifest = 1;

// Builds a "type/name/language" label from the resource's own fields. It is used in failure
// messages, and the two-build test compares these labels to check that both exes list their
// resources in the same order.
std::string Name(const pe::Resource& resource) {
  return pe::Describe(resource.type) + "/" + pe::Describe(resource.name) + "/" +
         std::to_string(resource.language);
}

// Each test starts from the i686 exe. A fatal failure in SetUp stops gtest from running the test
// body, so the tests can dereference m_exe without a null check.
class ShippedResources : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Load caches by path, so the exe is read and parsed once per test program however many tests
    // use it.
    ASSERT_TRUE(shipped::Load(shipped::I686(), m_exe, error)) << error;
  }

  // Null, with a failure recorded, when the exe lacks it or has it in another language.
  const pe::Resource* Get(std::uint16_t type, std::uint16_t name) const {
    // The resource is still returned when its language is wrong, so the caller can go on checking
    // its content; only a missing resource yields null.
    const pe::Resource* resource = pe::FindResource(*m_exe, type, name);
    if (resource == nullptr) {
      ADD_FAILURE() << "no resource #" << type << "/#" << name;
    } else if (resource->language != kChinesePrc) {
      ADD_FAILURE() << Name(*resource) << " is not in language " << kChinesePrc;
    }
    return resource;
  }

  // The decoded version block; false, with a failure recorded, when it is missing or malformed.
  bool VersionRoot(pe::VersionNode& root) const {
    const pe::Resource* resource = Get(kRtVersion, kVersionBlock);
    if (resource == nullptr) return false;
    // DecodeVersionInfo resets root before decoding, so a caller may pass in a node that already
    // holds data.
    const bool decoded = pe::DecodeVersionInfo(resource->data, root);
    EXPECT_TRUE(decoded) << "the version block does not decode";
    return decoded;
  }

  // Points into Load's static cache, which outlives every test; the fixture neither owns nor frees
  // it.
  const pe::Image* m_exe = nullptr;
};

TEST_F(ShippedResources, AreAllInChinesePrc) {
  // Fatal so that an exe with no resources cannot pass the loop below with nothing checked.
  ASSERT_FALSE(m_exe->resources.empty());
  for (const pe::Resource& resource : m_exe->resources) {
    EXPECT_EQ(resource.language, kChinesePrc) << Name(resource);
  }
}

// Resources are paired by index, so both builds must list them in the same order as well as with
// the same bytes. The size assertion keeps the index in range for x64.
TEST(ShippedResourcesOfBothBuilds, AreIdentical) {
  const pe::Image* i686 = nullptr;
  const pe::Image* x64 = nullptr;
  std::string error;
  ASSERT_TRUE(shipped::Load(shipped::I686(), i686, error)) << error;
  ASSERT_TRUE(shipped::Load(shipped::X64(), x64, error)) << error;
  ASSERT_EQ(i686->resources.size(), x64->resources.size());
  for (std::size_t i = 0; i < i686->resources.size(); ++i) {
    const pe::Resource& a = i686->resources[i];
    const pe::Resource& b = x64->resources[i];
    EXPECT_EQ(Name(a), Name(b));
    EXPECT_TRUE(a.data == b.data) << Name(a) << ": " << a.data.size() << " bytes in i686, "
                                  << b.data.size() << " different bytes in x64";
  }
}

// Version 1 with signature 0xFFFF is how the extended dialog template marks itself. The hex fields
// are compared as pe::Hex text so a failure prints the value in hex.
TEST_F(ShippedResources, MainDialogIsTheExtendedTemplateWithItsFrame) {
  const pe::Resource* resource = Get(kRtDialog, kMainDialog);
  ASSERT_NE(resource, nullptr);
  pe::DialogTemplate dialog;
  ASSERT_TRUE(pe::DecodeDialogTemplate(resource->data, dialog));
  EXPECT_EQ(dialog.version, 1);
  EXPECT_EQ(pe::Hex(dialog.signature), "0xFFFF");
  EXPECT_EQ(dialog.helpId, 0u);
  EXPECT_EQ(pe::Hex(dialog.exStyle), "0x0");
  EXPECT_EQ(pe::Hex(dialog.style), "0x90CA00C8");
  EXPECT_EQ(dialog.x, 0);
  EXPECT_EQ(dialog.y, 0);
  EXPECT_EQ(dialog.cx, 295);
  EXPECT_EQ(dialog.cy, 107);
  EXPECT_EQ(pe::ClassName(dialog.menu), "");
  EXPECT_EQ(pe::ClassName(dialog.windowClass), "");
  EXPECT_EQ(pe::Utf8(dialog.title), "欢迎使用");
  // Fatal because the point size, weight, italic, charset and typeface are only present in the
  // template when it carries a font.
  ASSERT_TRUE(dialog.hasFont);
  EXPECT_EQ(dialog.pointSize, 9);
  EXPECT_EQ(dialog.weight, 0);
  EXPECT_EQ(dialog.italic, 0);
  EXPECT_EQ(dialog.charset, 1);
  EXPECT_EQ(pe::Utf8(dialog.typeface), "MS Shell Dlg");
}

// One expected dialog item. The style is kept as the hex text pe::Hex produces, so it can be
// compared and printed directly.
struct Control {
  std::uint32_t id;
  const char* windowClass;
  const char* text;
  std::int16_t x, y, cx, cy;
  const char* style;
};

// In tab order.
const Control kControls[] = {
    {1, "Button", "确定", 70, 79, 50, 14, "0x50010001"},
    {2, "Button", "退出", 175, 79, 50, 14, "0x50010000"},
    {1002, "Static", "Nimbra", 7, 9, 281, 12, "0x50020001"},
    {1003, "Static", "版本：V0.1", 7, 23, 281, 8, "0x50020001"},
    {1000, "Edit", "", 70, 47, 142, 14, "0x50810080"},
    {1001, "Button", "浏览文件", 213, 47, 50, 14, "0x50010000"},
    {1005, "Static", "文件路径", 32, 49, 38, 8, "0x50020000"},
};

TEST_F(ShippedResources, MainDialogHasItsSevenControlsInTabOrder) {
  const pe::Resource* resource = Get(kRtDialog, kMainDialog);
  ASSERT_NE(resource, nullptr);
  pe::DialogTemplate dialog;
  ASSERT_TRUE(pe::DecodeDialogTemplate(resource->data, dialog));
  // Fatal so that the index loop below stays within kControls.
  ASSERT_EQ(dialog.items.size(), std::size(kControls));
  for (std::size_t i = 0; i < dialog.items.size(); ++i) {
    const pe::DialogItem& item = dialog.items[i];
    const Control& expected = kControls[i];
    // Each failure is tagged with the control's position and its expected id.
    SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(expected.id));
    EXPECT_EQ(item.id, expected.id);
    // The predefined classes by ordinal, as the platform's own template compiler writes them.
    EXPECT_NE(item.windowClass.ordinal, 0) << pe::Utf8(item.windowClass.name);
    EXPECT_EQ(pe::ClassName(item.windowClass), expected.windowClass);
    // Ordinal 0 means the text is stored as a string, which holds even for the Edit control's
    // empty text.
    EXPECT_EQ(item.title.ordinal, 0);
    EXPECT_EQ(pe::Utf8(item.title.name), expected.text);
    EXPECT_EQ(item.x, expected.x);
    EXPECT_EQ(item.y, expected.y);
    EXPECT_EQ(item.cx, expected.cx);
    EXPECT_EQ(item.cy, expected.cy);
    EXPECT_EQ(pe::Hex(item.style), expected.style);
    EXPECT_EQ(pe::Hex(item.exStyle), "0x0");
    EXPECT_EQ(item.helpId, 0u);
    // No item carries extra creation data.
    EXPECT_EQ(item.extraCount, 0);
  }
}

// The group's entries are checked against the expected image list. Each RT_ICON resource the group
// names must then match, byte for byte, the image at the same position in the committed .ico file,
// so the group and the file must list their images in the same order.
TEST_F(ShippedResources, IconGroupHoldsTheCommittedIconsThirteenImages) {
  const pe::Resource* group = Get(kRtGroupIcon, expected::kIconGroup);
  ASSERT_NE(group, nullptr);
  std::vector<pe::IconDirectoryEntry> entries;
  ASSERT_TRUE(pe::DecodeIconGroup(group->data, entries));

  const pe::Bytes file = pe::ReadFile(TAVI_SOURCE_DIR "/res/tavi_marlo.ico");
  std::vector<pe::IconDirectoryEntry> fileEntries;
  ASSERT_TRUE(pe::DecodeIconFile(file, fileEntries));
  // Both sizes are fatal checks so index i is valid in entries, fileEntries and kIconImages alike.
  ASSERT_EQ(entries.size(), expected::kIconImages.size());
  ASSERT_EQ(fileEntries.size(), expected::kIconImages.size());

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const pe::IconDirectoryEntry& entry = entries[i];
    const expected::IconImage& image = expected::kIconImages[i];
    SCOPED_TRACE(ImageName(i, image));
    ExpectEntryDescribes(entry, image);

    const pe::Resource* bits = Get(kRtIcon, entry.id);
    // Get has already recorded the failure; the loop continues so the remaining images are still
    // checked.
    if (bits == nullptr) continue;
    EXPECT_EQ(bits->data.size(), entry.bytes);
    const pe::IconDirectoryEntry& inFile = fileEntries[i];
    pe::ByteReader reader(file);
    // The file's directory entry gives the image's offset and length within the .ico, so the slice
    // is exactly that image's bytes.
    EXPECT_TRUE(bits->data == reader.Slice(inFile.offset, inFile.bytes))
        << "differs from the image in res/tavi_marlo.ico";
  }
}

TEST_F(ShippedResources, VersionBlockHasItsFixedFields) {
  pe::VersionNode root;
  // VersionRoot records its own failure, so a missing or malformed block shows why before this
  // assertion stops the test.
  ASSERT_TRUE(VersionRoot(root));
  EXPECT_EQ(pe::Utf8(root.key), "VS_VERSION_INFO");
  pe::FixedFileInfo info{};
  ASSERT_TRUE(pe::DecodeFixedFileInfo(root.value, info));
  // 0xFEEF04BD is the fixed-file-info signature, and 0x3F the usual mask of the defined file
  // flags.
  EXPECT_EQ(pe::Hex(info.signature), "0xFEEF04BD");
  EXPECT_EQ(pe::Hex(info.structVersion), "0x10000");
  EXPECT_EQ(pe::Hex(info.fileVersionMs), "0x10000");  // 1.0
  EXPECT_EQ(pe::Hex(info.fileVersionLs), "0x1");      // .0.1
  EXPECT_EQ(pe::Hex(info.productVersionMs), "0x10000");
  EXPECT_EQ(pe::Hex(info.productVersionLs), "0x1");
  EXPECT_EQ(pe::Hex(info.fileFlagsMask), "0x3F");
  EXPECT_EQ(pe::Hex(info.fileFlags), "0x0");
  EXPECT_EQ(pe::Hex(info.fileOs), "0x40004");  // VOS_NT_WINDOWS32
  EXPECT_EQ(pe::Hex(info.fileType), "0x1");    // VFT_APP
  EXPECT_EQ(pe::Hex(info.fileSubtype), "0x0");
  EXPECT_EQ(info.fileDateMs, 0u);
  EXPECT_EQ(info.fileDateLs, 0u);
}

// One expected string of the version table, looked up by key.
struct VersionString {
  const char16_t* key;
  const char* value;  // null: any text that is not empty
};

// Eight keys. The ones with a null value only have to hold some text, not a particular text.
const VersionString kVersionStrings[] = {
    {u"CompanyName", nullptr},    {u"FileDescription", "Nimbra"},
    {u"FileVersion", "1.0.0.1"},  {u"InternalName", "tavi_marlo.exe"},
    {u"LegalCopyright", nullptr}, {u"OriginalFilename", "tavi_marlo.exe"},
    {u"ProductName", "Nimbra"},   {u"ProductVersion", "1.0.0.1"},
};

TEST_F(ShippedResources, VersionBlockHasOneChinesePrcStringTable) {
  pe::VersionNode root;
  ASSERT_TRUE(VersionRoot(root));
  const pe::VersionNode* strings = root.Child(u"StringFileInfo");
  ASSERT_NE(strings, nullptr);
  // Exactly one table; a second language's table would fail here.
  ASSERT_EQ(strings->children.size(), 1u);
  const pe::VersionNode& table = strings->children[0];
  // The table key is the language and code page, in hex, that the Translation value below also
  // carries.
  EXPECT_EQ(pe::Utf8(table.key), "080404b0");

  // Non-fatal, because the loop looks each key up by name rather than by index. An extra string
  // fails here without stopping the key checks.
  EXPECT_EQ(table.children.size(), std::size(kVersionStrings));
  for (const VersionString& expected : kVersionStrings) {
    SCOPED_TRACE(pe::Utf8(expected.key));
    const pe::VersionNode* value = table.Child(expected.key);
    ASSERT_NE(value, nullptr);
    // Type 1 marks a text value, which the decoder stores in text rather than in value.
    EXPECT_EQ(value->type, 1);
    if (expected.value == nullptr) {
      EXPECT_FALSE(value->text.empty());
    } else {
      EXPECT_EQ(pe::Utf8(value->text), expected.value);
    }
  }
}

TEST_F(ShippedResources, VersionBlockTranslatesToChinesePrcUnicode) {
  pe::VersionNode root;
  ASSERT_TRUE(VersionRoot(root));
  const pe::VersionNode* variables = root.Child(u"VarFileInfo");
  ASSERT_NE(variables, nullptr);
  const pe::VersionNode* translation = variables->Child(u"Translation");
  ASSERT_NE(translation, nullptr);
  // Language 0x0804, code page 1200 (0x04B0), each a little-endian WORD.
  EXPECT_EQ(translation->value, (pe::Bytes{0x04, 0x08, 0xB0, 0x04}));
}

// The manifest bytes are searched as plain text, not parsed as XML. Each required fragment may
// appear anywhere, but its attribute order, quoting and spacing must match exactly.
TEST_F(ShippedResources, ManifestAsksForCommonControls6AsInvokerAndDpiAwareness) {
  const pe::Resource* resource = Get(kRtManifest, kProcessManifest);
  ASSERT_NE(resource, nullptr);
  // The bytes are copied unconverted, so the search only finds the fragments when the manifest is
  // stored in an ASCII-compatible encoding.
  const std::string manifest(resource->data.begin(), resource->data.end());
  const char* const kRequired[] = {
      "<?xml ",
      R"(name="Microsoft.Windows.Common-Controls")",
      R"(version="6.0.0.0")",
      R"(publicKeyToken="6595b64144ccf1df")",
      R"(processorArchitecture="*")",
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>)",
  };
  for (const char* required : kRequired) {
    EXPECT_NE(manifest.find(required), std::string::npos) << "missing: " << required;
  }
}

}  // namespace
