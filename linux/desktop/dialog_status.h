// The dialog program's exit statuses, numbered as the terminal program's: their one home for the
// program, its --help and its manual page.
#pragma once

#include "cli/exit_status.h"
#include "cli/text.h"

namespace desktop {

inline constexpr cli::StatusRow kDialogStatusTable[] = {
    {cli::kSent, cli::N_("对话框已关闭（每次发送的结果已在消息框中说明）")},
    {cli::kInternalError, cli::N_("内部错误（对话框的模板无法读取或排版）")},
    {cli::kUsage, cli::N_("用法错误（未知选项），或没有可显示对话框的桌面")},
};

}  // namespace desktop
