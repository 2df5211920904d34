// The words that tell the user how a send ended.
#pragma once

#include <cstddef>
#include <string>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/report.h"
#include "cli/system.h"

namespace cli {

// How one printer's run ended, as it is told: a dry run that came as far as the send's writes is
// told as what would have been sent where (`printer`: how the printer is named to the user, empty
// when none was chosen); a dry run sent nothing, however far it came.
Ending Concluded(const Arguments& arguments, const std::string& printer, Report& report);

// The lines of one send's outcome: its message, then why an open failed and what to do, or how
// far a stopped send came. `prefix` names the printer when several were sent to.
void TellReport(const System& system, Output& output, const Report& report,
                const std::string& prefix);

// The last line of a send to every printer (--all): to how many of how many it went, or would go
// in a dry run.
std::string AllSentText(bool dryRun, std::size_t printers, std::size_t sent);

}  // namespace cli
