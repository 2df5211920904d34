// Writes the dialog template's texts (its caption and each control's text) as entries of a
// catalogue template, for xgettext cannot read a compiled dialog. Each entry tells the
// translator the room the control gives its text, which a translation must fit.
//   tavi_dialog_texts RES OUTPUT.pot
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "formats/dialog_template.h"
#include "formats/resource_file.h"
#include "formats/text.h"
#include "res/resource.h"

namespace {

// A text as a PO string: backslashes, quotes and line ends escaped.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

bool BeyondAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::string Entry(const std::string& comment, const std::string& text) {
  return "\n#. " + comment + "\n#: res/tavi_marlo.rc\nmsgid " + Quoted(text) + "\nmsgstr \"\"\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tavi_dialog_texts RES OUTPUT.pot\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const pe::Bytes res((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pe::DialogTemplate dialog;
  if (!pe::DecodeDialogTemplate(pe::FindInResFile(res, pe::kResourceDialog, IDD_TAVI_MARLO_DIALOG),
                                dialog)) {
    std::fprintf(stderr, "tavi_dialog_texts: no dialog %d in %s\n", IDD_TAVI_MARLO_DIALOG, argv[1]);
    return 1;
  }
  std::string pot =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
  pot += Entry("The dialog's title.", pe::Utf8(dialog.title));
  std::set<std::string> told{pe::Utf8(dialog.title)};
  // Names and numbers are the same in every language: only texts of words are offered.
  for (const pe::DialogItem& item : dialog.items) {
    const std::string text = pe::Utf8(item.title.name);
    if (!BeyondAscii(text) || !told.insert(text).second) continue;
    pot += Entry("A " + pe::ClassName(item.windowClass) + " of the dialog, control " +
                     std::to_string(item.id) + ": its text must fit " + std::to_string(item.cx) +
                     " x " + std::to_string(item.cy) + " dialog units (" +
                     std::to_string(item.cx / 4) + " average characters across).",
                 text);
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << pot;
  out.close();
  if (!out) {
    std::fprintf(stderr, "tavi_dialog_texts: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
