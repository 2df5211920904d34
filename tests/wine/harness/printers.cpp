/*
 * Attaches simulated printers to the Wine prefix by running the printer script, and detaches them
 * all when the Printers object is destroyed. Attach records the instance id before the script
 * runs, so DetachAll also tries an attach that failed. ExportInterfaceClassKey exports the
 * interface class key and returns its text without the SymbolicLink lines.
 */
#include "tests/wine/harness/printers.h"

#include "facts/facts.h"
#include "tests/wine/harness/wine_session.h"

namespace harness {
namespace {

const std::string kScript = TAVI_SOURCE_DIR "/tools/printer.sh";

}  // namespace

Printers::~Printers() { DetachAll(); }

bool Printers::Attach(const fake::Printer& printer, const std::string& sink) {
  const std::string instanceId = fake::InstanceIdOf(printer);
  std::string port = std::to_string(printer.number);
  // The port argument is the printer's number, or "-" when its port record has no value, or
  // "nokey" when it has no key.
  if (printer.portRecord == fake::PortRecord::kNoValue) port = "-";
  if (printer.portRecord == fake::PortRecord::kNoKey) port = "nokey";
  std::vector<std::string> argv = {kScript,    "attach", WineSession::Get().Prefix(),
                                   instanceId, port,     sink};
  if (!fake::Held(printer)) argv.push_back("unlinked");
  m_attached.push_back(instanceId);
  return Run(argv, kWineTimeoutMs * 2).exitCode == 0;
}

void Printers::DetachAll() {
  for (const auto& instanceId : m_attached) {
    Run({kScript, "detach", WineSession::Get().Prefix(), instanceId}, kWineTimeoutMs * 2);
  }
  m_attached.clear();
}

std::string ExportInterfaceClassKey() {
  WineSession& session = WineSession::Get();
  const std::string file = session.NewFolder("registry") + "/export.reg";
  const std::string key = "HKLM\\" TAVI_DEVICE_CLASSES_KEY "\\" TAVI_USBPRINT_CLASS;
  session.Wine({"reg", "export", key, WineSession::WindowsPath(file), "/y"});
  // The export is UTF-16; its keys and values here are ASCII. Wine's setupapi writes and drops
  // "SymbolicLink" values itself as it walks the interfaces: those are not the tool's doing.
  const std::string utf16 = ReadFile(file);
  std::string text;
  // Starting at 2 skips the byte-order mark, and taking the first byte of each two-byte unit is
  // enough for ASCII text.
  for (std::size_t i = 2; i + 1 < utf16.size(); i += 2) text += utf16[i];
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    // Each line keeps its own line end, so the kept lines join up unchanged; a last line with no
    // line end runs to the end of the text.
    const std::string line = text.substr(start, end == std::string::npos ? end : end - start + 1);
    if (line.rfind("\"SymbolicLink\"", 0) != 0) kept += line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return kept;
}

}  // namespace harness
