// The Windows printers in the shared interface's words: the --list text and document, how a
// printer is named, and what a result says of it.
#pragma once

#include <string>
#include <vector>

#include "cli/output.h"
#include "cli/result_json.h"
#include "windows/printer_list.h"

namespace wincli {

// --list: one line per printer (port, VID:PID, instance id, serial number, whether it is this
// tool's), its IEEE 1284 device id on a line of its own below where it gave one, and for a
// printer that another program holds, why and what to do; or a line saying there is none.
std::string ListText(const std::vector<Printer>& printers);

// --list --json: one JSON document, {"printers": [...]}, each printer an object with "port",
// "vendor", "product", "node", "instance_id", "serial", "ieee1284_id" (null where absent), "ours",
// "reachable" and "error" (its open refused: {"name", "text", "path"}, else null).
std::string ListJson(const std::vector<Printer>& printers);

// How a printer is named to the user: its port name, "USB001".
std::string Named(const Printer& printer);

// What a result says of the printer.
cli::PrinterFields FieldsOf(const Printer& printer);

// The printers of this tool's identifiers that another program holds, each said with what to do.
void TellHeld(cli::Output& output, const std::vector<Printer>& printers);

}  // namespace wincli
