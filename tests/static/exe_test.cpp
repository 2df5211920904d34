// The shipped exe and its x64 twin: what they run on and which DLLs they need.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pe_image.h"
#include "shipped_exes.h"
#include "system_dlls.h"
#include "text.h"

namespace {

class ShippedExe : public testing::TestWithParam<shipped::Build> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(shipped::Load(GetParam(), image_, error)) << error;
  }

  const pe::Image* image_ = nullptr;
};

TEST_P(ShippedExe, IsBuiltForItsMachine) {
  EXPECT_EQ(pe::Hex(image_->machine), pe::Hex(GetParam().machine));
  EXPECT_EQ(pe::Hex(image_->magic), pe::Hex(GetParam().magic));
}

TEST_P(ShippedExe, IsAGuiProgram) { EXPECT_EQ(image_->subsystem, pe::kSubsystemWindowsGui); }

TEST_P(ShippedExe, ImportsOnlySystemDlls) {
  ASSERT_FALSE(image_->imports.empty());
  for (const auto* list : {&image_->imports, &image_->delayImports}) {
    for (const std::string& dll : *list) {
      EXPECT_TRUE(pe::IsSystemDll(dll)) << dll << " is not part of Windows: link it statically";
    }
  }
}

// In the x64 build the dialog appears without waiting for the common dialogs (and the shell DLLs
// they load) or for device setup: those are mapped when Browse or an upgrade first calls them.
// The i686 build imports both as usual, since its delay-load thunks do not work yet.
TEST_P(ShippedExe, LoadsTheFileDialogAndDeviceSetupOnFirstUse) {
  const auto count = [](const std::vector<std::string>& dlls, const char* dll) {
    return std::count_if(dlls.begin(), dlls.end(),
                         [dll](const std::string& name) { return pe::SameDllName(name, dll); });
  };
  const bool delayed = std::string(GetParam().name) == shipped::X64().name;
  for (const char* dll : {"comdlg32.dll", "setupapi.dll"}) {
    EXPECT_EQ(count(image_->imports, dll), delayed ? 0 : 1) << dll;
    EXPECT_EQ(count(image_->delayImports, dll), delayed ? 1 : 0) << dll;
  }
}

// The exe the users copy stays small: at most 150 KB.
TEST(ShippedExeSize, IsAtMost150KB) {
  const pe::Image* image = nullptr;
  std::string error;
  ASSERT_TRUE(shipped::Load(shipped::I686(), image, error)) << error;
  EXPECT_LE(image->fileSize, 150u * 1024u);
}

std::string BuildName(const testing::TestParamInfo<shipped::Build>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Builds, ShippedExe, testing::ValuesIn(shipped::kBuilds), BuildName);

}  // namespace
