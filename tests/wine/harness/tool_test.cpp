/*
 * Fixture methods that give each test a fresh folder in the shared Wine session, start the tool
 * there and work its dialog through driver commands, each run as a separate Wine process. SetUp
 * stops the test when the session did not boot; TearDown closes a tool that is still running
 * through its close box and kills it if it does not end. The command helpers expect exit code 0
 * from the driver and parse its key=value output.
 */
#include "tests/wine/harness/tool_test.h"

#include <cctype>

namespace harness {
namespace {

// How long a tool has to end after its close box.
constexpr int kCloseMs = 20000;

}  // namespace

// Every character that is not a letter, digit or '-' becomes '_'; e.g. suite "Sizes/SentSizeTest"
// and name "ThePrinterReceivesTheFileUnchanged/3" give
// "Sizes_SentSizeTest-ThePrinterReceivesTheFileUnchanged_3".
std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') c = '_';
  }
  return name;
}

void ToolTest::SetUp() {
  // A failed assertion here returns from SetUp, so m_folder stays empty and the test body does not
  // run.
  ASSERT_TRUE(session().Ready()) << session().Failure();
  m_folder = session().NewFolder(CurrentTestName());
}

void ToolTest::TearDown() {
  // A tool still running would be found by the next test's driver.
  if (!m_tool.Running()) return;
  const RunResult close = session().Driver({"close", kDialogCaption});
  if (m_tool.WaitExit(kCloseMs)) return;
  m_tool.Kill();
  // After a failure the tool may well be left in a state that does not close.
  if (!HasFailure()) {
    ADD_FAILURE() << "the tool did not end within " << kCloseMs / 1000
                  << " s of its close box and was killed; the close: " << close;
  }
}

void ToolTest::StartTool(const std::vector<std::string>& env, const std::string& exe) {
  ASSERT_TRUE(m_tool.Start(m_folder, env, exe))
      << m_tool.Failure() << "\nthe tool's log: " << ReadFile(m_tool.Log());
}

DriverOutput ToolTest::Dump() {
  const RunResult result = session().Driver({"dump", kDialogCaption});
  EXPECT_EQ(result.exitCode, 0) << result;
  return ParseDriverOutput(result.out);
}

void ToolTest::SetPath(const std::string& text) {
  // Control 1000 is the path box, the same id that PathText looks for.
  const RunResult result = session().Driver({"set-text", kDialogCaption, "1000", text});
  ASSERT_EQ(result.exitCode, 0) << result;
}

void ToolTest::Click(int id) {
  const RunResult result = session().Driver({"click", kDialogCaption, std::to_string(id)});
  ASSERT_EQ(result.exitCode, 0) << result;
}

DriverOutput ToolTest::AnswerMessageBox(int waitMs) {
  const RunResult result =
      session().Driver({"msgbox", kDialogCaption, std::to_string(waitMs)}, waitMs + 20000);
  EXPECT_EQ(result.exitCode, 0) << result;
  return ParseDriverOutput(result.out);
}

std::string ToolTest::PathText() {
  // Only a line that starts with "control id=1000 " counts, and the text is everything after its
  // first " text="; e.g. "control id=1000 class=Edit text=abc" gives "abc".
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
