// Writes, at build time, what the packages carry about the terminal program's command line: its
// manual page, the dialog program's, and the bash completion's option list, all from the tables
// that --help prints, so the three cannot drift apart.
//   tavi_man_page terminal|dialog|completion SUMMARY OUTPUT
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "linux/terminal/arguments.h"
#include "linux/terminal/exit_status.h"

namespace {

using terminal::kProgram;

// Roff text: backslashes and minus signs escaped, no line starting as a request, and, unless
// `plain`, a break point after each character beyond ASCII, because groff breaks lines only at
// spaces and CJK text has none. The NAME line stays plain: whatis and apropos read it as it is.
std::string Roff(const std::string& text, bool plain = false) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n')) {
      out += "\\&";
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
    // After the last byte of a multi-byte character: the next byte is no continuation byte.
    const bool lastOfWide = c >= 0x80 && (i + 1 == text.size() ||
                                          (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80);
    if (lastOfWide && !plain) out += "\\:";
  }
  return out;
}

const terminal::OptionRow* Option(const char* longName) {
  for (const terminal::OptionRow& row : terminal::kOptionTable) {
    if (std::strcmp(row.longName, longName) == 0) return &row;
  }
  return nullptr;
}

// An option's paragraph: its names in bold, the name of its value, if it takes one, in italics.
std::string OptionItem(const terminal::OptionRow& row, bool withShortName) {
  std::string item = ".TP\n";
  if (withShortName) item += "\\fB" + Roff(row.shortName) + "\\fR, ";
  item += "\\fB" + Roff(row.longName) + "\\fR";
  if (row.argument != nullptr) item += " \\fI" + Roff(row.argument) + "\\fR";
  return item + "\n" + Roff(row.meaning) + "\n";
}

std::string Heading(const char* program, const std::string& summary) {
  std::string page = ".\\\" Generated from the program's option and status tables.\n";
  page +=
      ".TH " + Roff(program) + " 1 \"\" \"" + Roff(program) + " " TAVI_VERSION "\" \"用户命令\"\n";
  page += ".nh\n.ad l\n";
  page += ".SH 名称\n" + Roff(program, true) + " \\- " + Roff(summary, true) + "\n";
  return page;
}

std::string TerminalPage(const std::string& summary) {
  std::string page = Heading(kProgram, summary);
  page += ".SH 概要\n";
  bool first = true;
  for (const char* form : terminal::kSynopsis) {
    if (!first) page += ".br\n";
    page += ".B " + Roff(kProgram) + "\n" + Roff(form) + "\n";
    first = false;
  }
  page +=
      ".SH 描述\n" + Roff(terminal::kDescription) + "\n.PP\n" + Roff(terminal::kStopNote) + "\n";
  page += ".SH 选项\n";
  for (const terminal::OptionRow& row : terminal::kOptionTable) {
    page += OptionItem(row, true);
  }
  page += ".SH 退出状态\n";
  for (const terminal::StatusRow& row : terminal::kStatusTable) {
    page += ".TP\n.B " + std::to_string(row.status) + "\n" + Roff(row.meaning) + "\n";
  }
  page += ".SH 参见\n.BR " + Roff(TAVI_DIALOG_PROGRAM) + " (1)\n";
  return page;
}

// The dialog program takes the terminal program's --verbose, and --version alone.
std::string DialogPage(const std::string& summary) {
  const terminal::OptionRow* verbose = Option("--verbose");
  const terminal::OptionRow* version = Option("--version");
  if (verbose == nullptr || version == nullptr) return "";
  std::string page = Heading(TAVI_DIALOG_PROGRAM, summary);
  page += ".SH 概要\n.B " + Roff(TAVI_DIALOG_PROGRAM) + "\n[" + Roff(verbose->shortName) + "]\n";
  page += ".SH 描述\n" + Roff(terminal::kDescription) + "\n.PP\n" +
          Roff(std::string("在桌面上打开升级对话框；") + kProgram + " 不带文件时也会打开它。") +
          "\n";
  page += ".SH 选项\n";
  page += OptionItem(*verbose, true) + OptionItem(*version, false);
  page += ".SH 参见\n.BR " + Roff(kProgram) + " (1)\n";
  return page;
}

std::string Completion() {
  std::string words;
  std::string valued;  // the options that take a value: after one, the shell's file names
  for (const terminal::OptionRow& row : terminal::kOptionTable) {
    words += std::string(words.empty() ? "" : " ") + row.shortName + " " + row.longName;
    if (row.argument != nullptr) {
      valued += std::string(valued.empty() ? "" : " | ") + row.shortName + " | " + row.longName;
    }
  }
  const std::string function = std::string("_") + kProgram;
  std::string script = "# bash completion for " + std::string(kProgram) +
                       ": its options, and the shell's own file names for the firmware file.\n" +
                       function +
                       "() {\n"
                       "  local word=${COMP_WORDS[COMP_CWORD]}\n"
                       "  COMPREPLY=()\n";
  if (!valued.empty()) {
    script += "  case ${COMP_WORDS[COMP_CWORD - 1]} in\n    " + valued +
              ") return ;;\n"
              "  esac\n";
  }
  return script +
         "  if [[ $word == -* ]]; then\n"
         "    mapfile -t COMPREPLY < <(compgen -W '" +
         words +
         "' -- \"$word\")\n"
         "  fi\n"
         "}\n"
         "complete -o default -F " +
         function + " " + kProgram + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tavi_man_page terminal|dialog|completion SUMMARY OUTPUT\n");
    return 2;
  }
  const std::string kind = argv[1];
  std::string text;
  if (kind == "terminal") {
    text = TerminalPage(argv[2]);
  } else if (kind == "dialog") {
    text = DialogPage(argv[2]);
  } else if (kind == "completion") {
    text = Completion();
  }
  if (text.empty()) {
    std::fprintf(stderr, "tavi_man_page: nothing to write for %s\n", argv[1]);
    return 2;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "tavi_man_page: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
