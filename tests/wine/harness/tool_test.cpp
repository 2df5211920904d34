#include "tests/wine/harness/tool_test.h"

#include <cctype>

namespace harness {

std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') c = '_';
  }
  return name;
}

void ToolTest::SetUp() {
  ASSERT_TRUE(session().Ready()) << session().Failure();
  m_folder = session().NewFolder(CurrentTestName());
}

void ToolTest::TearDown() {
  // A tool still running would be found by the next test's driver.
  if (m_tool.Running()) {
    session().Driver({"close", kDialogCaption}, 5000);
    if (!m_tool.WaitExit(5000)) m_tool.WaitExit(0);
  }
}

void ToolTest::StartTool(const std::vector<std::string>& env, const std::string& exe) {
  ASSERT_TRUE(m_tool.Start(m_folder, env, exe))
      << "the dialog did not appear; "
      << (m_tool.Running() ? std::string("the tool still runs")
                           : "the tool ended with " + std::to_string(m_tool.ExitCode()))
      << "; log: " << ReadFile(m_tool.Log());
}

DriverOutput ToolTest::Dump() {
  const RunResult result = session().Driver({"dump", kDialogCaption});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  return ParseDriverOutput(result.out);
}

void ToolTest::SetPath(const std::string& text) {
  const RunResult result = session().Driver({"set-text", kDialogCaption, "1000", text});
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
}

void ToolTest::Click(int id) {
  const RunResult result = session().Driver({"click", kDialogCaption, std::to_string(id)});
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
}

DriverOutput ToolTest::AnswerMessageBox(int waitMs) {
  const RunResult result =
      session().Driver({"msgbox", kDialogCaption, std::to_string(waitMs)}, waitMs + 20000);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  return ParseDriverOutput(result.out);
}

std::string ToolTest::PathText() {
  for (const auto& line : Dump().lines) {
    const auto at = line.find("control id=1000 ");
    if (at != 0) continue;
    const auto text = line.find(" text=");
    if (text != std::string::npos) return line.substr(text + 6);
  }
  ADD_FAILURE() << "no path box";
  return std::string();
}

}  // namespace harness
