// Message boxes of the application: owned by its main window, captioned with its title.
#pragma once

#include "framework/file.h"
#include "framework/message_map.h"
#include "platform/win32_types.h"

namespace framework {

// An OK box with the exclamation icon unless `type` names another button set or icon.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);

// The framework's error box for a file error: stop icon, the file's full path and the cause.
void ReportFileError(const CFileException& error);

// The box for an error that a command did not expect: stop icon, a fixed text. Allocates nothing,
// so that it can tell of memory running out.
void ReportUnexpectedError(CCmdTarget::Unexpected what) noexcept;

}  // namespace framework
