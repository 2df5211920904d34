// The driver's commands. Each gets its arguments after the command's name, already counted
// against the command table, and gives the program's exit code.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

using Args = std::vector<std::wstring>;

int Dump(const Args& args);
int SetText(const Args& args);
int Click(const Args& args);
int TimedClick(const Args& args);
int Key(const Args& args);
int Close(const Args& args);
int MessageBoxCommand(const Args& args);
int NoMessageBox(const Args& args);
int FileDialog(const Args& args);
int CaptionIcon(const Args& args);
int WindowWithText(const Args& args);
int Hold(const Args& args);
int WriteLoop(const Args& args);

// Numbers on the command line: milliseconds are decimal, ids and keys may be hexadecimal.
DWORD Ms(const std::wstring& text);
int Int(const std::wstring& text);

}  // namespace driver
