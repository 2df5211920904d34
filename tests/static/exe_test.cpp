// The shipped exe and its x64 twin: what they run on and which DLLs they need.
#include <gtest/gtest.h>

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
  for (const std::string& dll : image_->imports) {
    EXPECT_TRUE(pe::IsSystemDll(dll)) << dll << " is not part of Windows: link it statically";
  }
}

std::string BuildName(const testing::TestParamInfo<shipped::Build>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Builds, ShippedExe, testing::ValuesIn(shipped::kBuilds), BuildName);

}  // namespace
