// The dialog program's exit statuses, numbered as the terminal program's: their one home for the
// program, its --help and its manual page.
#pragma once

#include "linux/language/language.h"
#include "linux/terminal/exit_status.h"

namespace desktop {

inline constexpr terminal::StatusRow kDialogStatusTable[] = {
    {terminal::kSent, language::N_("对话框已关闭（每次发送的结果已在消息框中说明）")},
    {terminal::kInternalError, language::N_("内部错误（对话框的模板无法读取或排版）")},
    {terminal::kUsage, language::N_("用法错误（未知选项），或没有可显示对话框的桌面")},
};

}  // namespace desktop
