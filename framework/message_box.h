// Message boxes of the application: owned by its main window, captioned with its title.
#pragma once

#include "framework/file.h"
#include "platform/win32_types.h"

namespace framework {

// An OK box with the exclamation icon unless `type` names another button set or icon.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);

// The framework's error box for a file error: stop icon, the file's full path and the cause.
void ReportFileError(const CFileException& error);

}  // namespace framework
