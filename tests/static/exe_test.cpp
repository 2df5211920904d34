// The shipped exe and its x64 twin: what they run on and which DLLs they need.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pe_image.h"
#include "shipped_exes.h"
#include "system_dlls.h"
#include "formats/text.h"

namespace {

class ShippedExe : public testing::TestWithParam<shipped::Build> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(shipped::Load(GetParam(), m_image, error)) << error;
  }

  const pe::Image* m_image = nullptr;
};

TEST_P(ShippedExe, IsBuiltForItsMachine) {
  EXPECT_EQ(pe::Hex(m_image->machine), pe::Hex(GetParam().machine));
  EXPECT_EQ(pe::Hex(m_image->magic), pe::Hex(GetParam().magic));
}

// The dialog is a GUI program, the console program one of the console subsystem.
TEST_P(ShippedExe, IsOfItsSubsystem) { EXPECT_EQ(m_image->subsystem, GetParam().subsystem); }

TEST_P(ShippedExe, ImportsOnlySystemDlls) {
  ASSERT_FALSE(m_image->imports.empty());
  for (const auto* list : {&m_image->imports, &m_image->delayImports}) {
    for (const std::string& dll : *list) {
      EXPECT_TRUE(pe::IsSystemDll(dll)) << dll << " is not part of Windows: link it statically";
    }
  }
}

// The dialog appears without waiting for the common dialogs (and the shell DLLs they load) or for
// device setup, the console program's help without device setup: those are mapped when Browse or
// an upgrade first calls them. Until then each function's slot leads to the exe's own stub that
// loads the DLL; a slot left empty is a jump to address 0 on the first call.
TEST_P(ShippedExe, LoadsItsDelayedDllsOnFirstUse) {
  const auto count = [](const std::vector<std::string>& dlls, const char* dll) {
    return std::count_if(dlls.begin(), dlls.end(),
                         [dll](const std::string& name) { return pe::SameDllName(name, dll); });
  };
  for (const char* dll : GetParam().delayLoaded) {
    if (dll == nullptr) continue;
    EXPECT_EQ(count(m_image->imports, dll), 0) << dll;
    EXPECT_EQ(count(m_image->delayImports, dll), 1) << dll;
  }
  EXPECT_GT(m_image->delayFunctions, 0u);
  EXPECT_EQ(m_image->delaySlotsIntoCode, m_image->delayFunctions);
}

// Loaded at a random address, its data never executed: the characteristics say so, the
// relocations that a move needs are there, and no section is both writable and executable.
TEST_P(ShippedExe, IsLoadedAtARandomAddressWithItsDataNotExecutable) {
  EXPECT_EQ(pe::Hex(m_image->dllCharacteristics), pe::Hex(GetParam().dllCharacteristics));
  EXPECT_EQ(m_image->characteristics & pe::kFileRelocsStripped, 0);
  EXPECT_GT(m_image->relocationsSize, 0u);
  ASSERT_FALSE(m_image->sections.empty());
  for (const pe::SectionHeader& section : m_image->sections) {
    const std::uint32_t both = pe::kSectionWritable | pe::kSectionExecutable;
    EXPECT_NE(section.characteristics & both, both)
        << section.name << " is writable and executable (" << pe::Hex(section.characteristics)
        << ")";
  }
}

// The exe the users copy stays small: at most 128 KiB.
TEST(ShippedExeSize, IsAtMost128KiB) {
  const pe::Image* image = nullptr;
  std::string error;
  ASSERT_TRUE(shipped::Load(shipped::I686(), image, error)) << error;
  EXPECT_LE(image->fileSize, 128u * 1024u);
}

// The console program, copied beside it or alone to a bench's PC: at most 160 KiB.
TEST(ShippedExeSize, TheConsoleProgramIsAtMost160KiB) {
  const pe::Image* image = nullptr;
  std::string error;
  ASSERT_TRUE(shipped::Load(shipped::ConsoleI686(), image, error)) << error;
  EXPECT_LE(image->fileSize, 160u * 1024u);
}

std::string BuildName(const testing::TestParamInfo<shipped::Build>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Builds, ShippedExe, testing::ValuesIn(shipped::kBuilds), BuildName);

}  // namespace
