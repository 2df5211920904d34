// A test fixture with the tool running under Wine in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wine/harness/wine_session.h"

namespace harness {

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the tool (once per test; a test may start it again after it ended).
  void StartTool(const std::vector<std::string>& env = {}, const std::string& exe = kToolExe);

  // Driver commands aimed at the tool's dialog; a failing command fails the test.
  DriverOutput Dump();
  void SetPath(const std::string& text);
  void Click(int id);
  // Waits for the next message box, reads it and presses OK.
  DriverOutput AnswerMessageBox(int waitMs = 20000);
  std::string PathText();

  WineSession& session() { return WineSession::Get(); }

  std::string m_folder;  // the tool's current directory
  Tool m_tool;
};

// The running test's suite and name, fit for a folder name.
std::string CurrentTestName();

}  // namespace harness
