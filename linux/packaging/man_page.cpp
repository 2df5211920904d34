// Writes, at build time, what the packages carry about the terminal program's command line: its
// manual page and the dialog program's, each in both languages, and the bash completion's option
// list, all from the tables that --help prints and that --json writes by, so that they cannot
// drift apart.
//   tavi_man_page terminal|dialog|completion LANGUAGE CATALOGUES SUMMARY OUTPUT
// LANGUAGE: a catalogue's language, or the texts' own (zh_CN); CATALOGUES: the folder that holds
// the catalogues; SUMMARY: the NAME line's summary in that language.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "cli/options.h"
#include "cli/exit_status.h"
#include "cli/result_json.h"
#include "cli/station_json.h"
#include "linux/language/language.h"
#include "linux/terminal/system_facts.h"

namespace {

using cli::Format;
using cli::N_;
using cli::Tr;
using terminal::kProgram;

// Roff text: backslashes and minus signs escaped, no line starting as a request, and, unless
// `plain`, a break point after each character beyond ASCII, because groff breaks lines only at
// spaces and CJK text has none. The NAME line and the headings stay plain: whatis and apropos
// read them as they are.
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

const cli::OptionRow* Option(const char* longName) {
  for (const cli::OptionRow& row : cli::kOptionTable) {
    if (std::strcmp(row.longName, longName) == 0) return &row;
  }
  return nullptr;
}

// An option's paragraph: its names in bold, the name of its value, if it takes one, in italics.
std::string OptionItem(const cli::OptionRow& row, bool withShortName) {
  std::string item = ".TP\n";
  if (withShortName) item += "\\fB" + Roff(row.shortName) + "\\fR, ";
  item += "\\fB" + Roff(row.longName) + "\\fR";
  if (row.argument != nullptr && row.argumentOptional) {
    item += "[=\\fI" + Roff(Tr(row.argument)) + "\\fR]";
  } else if (row.argument != nullptr) {
    item += " \\fI" + Roff(Tr(row.argument)) + "\\fR";
  }
  return item + "\n" + Roff(Tr(cli::MeaningOf(row, terminal::kSystem))) + "\n";
}

std::string Section(const char* title) { return ".SH " + Roff(Tr(title), true) + "\n"; }

// A JSON object's names, a paragraph each.
template <std::size_t count>
std::string Names(const cli::ResultName (&names)[count]) {
  std::string list;
  for (const cli::ResultName& row : names) {
    list += ".TP\n.B " + Roff(row.name) + "\n" + Roff(Tr(row.meaning)) + "\n";
  }
  return list;
}

std::string Heading(const char* program, const std::string& summary) {
  std::string page = ".\\\" Generated from the program's option and status tables.\n";
  page += ".TH " + Roff(program) + " 1 \"\" \"" + Roff(program) + " " TAVI_VERSION "\" \"" +
          Roff(Tr("用户命令"), true) + "\"\n";
  page += ".nh\n.ad l\n";
  page += Section(N_("名称")) + Roff(program, true) + " \\- " + Roff(summary, true) + "\n";
  return page;
}

std::string TerminalPage(const std::string& summary) {
  std::string page = Heading(kProgram, summary);
  page += Section(N_("概要"));
  bool first = true;
  for (const char* form : cli::Synopsis(terminal::kSystem)) {
    if (!first) page += ".br\n";
    page += ".B " + Roff(kProgram) + "\n" + Roff(Tr(form)) + "\n";
    first = false;
  }
  page += Section(N_("描述")) + Roff(cli::Description(terminal::kSystem)) + "\n.PP\n" +
          Roff(Tr(cli::kStopNote)) + "\n";
  page += Section(N_("选项"));
  for (const cli::OptionRow& row : cli::kOptionTable) {
    page += OptionItem(row, true);
  }
  page += Section(N_("退出状态"));
  for (const cli::StatusRow& row : cli::kStatusTable) {
    page += ".TP\n.B " + std::to_string(row.status) + "\n" +
            Roff(Tr(cli::MeaningOf(row, terminal::kSystem))) + "\n";
  }
  page += Section(N_("JSON 输出")) + Roff(Tr(cli::kJsonNote)) + "\n";
  page += Names(cli::kResultNames);
  page += ".PP\n" + Roff(Tr("outcome 的词，以及各自的退出状态：")) + "\n";
  for (const cli::EndingRow& row : cli::kEndingTable) {
    page += ".TP\n.B " + Roff(row.word) + "\n" +
            Roff(Format(Tr("%s（退出状态 %d）"), Tr(cli::MeaningOf(row, terminal::kSystem)),
                        static_cast<int>(row.status))) +
            "\n";
  }
  page += Section(N_("工作站")) + Roff(Tr(terminal::kSystem.stationNote)) + "\n";
  page += ".PP\n" + Roff(Tr("waiting 对象的名字：")) + "\n" + Names(cli::kWaitingNames);
  page += ".PP\n" + Roff(Tr("summary 对象的名字：")) + "\n" + Names(cli::kSummaryNames);
  page += ".PP\n" + Roff(Tr("end 的词：")) + "\n";
  for (const cli::StationEndRow& row : cli::kStationEndTable) {
    page += ".TP\n.B " + Roff(row.word) + "\n" + Roff(Tr(cli::MeaningOf(row, terminal::kSystem))) +
            "\n";
  }
  page += Section(N_("参见")) + ".BR " + Roff(TAVI_DIALOG_PROGRAM) + " (1)\n";
  return page;
}

// The dialog program takes the terminal program's --verbose, and --version alone.
std::string DialogPage(const std::string& summary) {
  const cli::OptionRow* verbose = Option("--verbose");
  const cli::OptionRow* version = Option("--version");
  if (verbose == nullptr || version == nullptr) return "";
  std::string page = Heading(TAVI_DIALOG_PROGRAM, summary);
  page += Section(N_("概要")) + ".B " + Roff(TAVI_DIALOG_PROGRAM) + "\n[" +
          Roff(verbose->shortName) + "]\n";
  page += Section(N_("描述")) + Roff(cli::Description(terminal::kSystem)) + "\n.PP\n" +
          Roff(Format(Tr("在桌面上打开升级对话框；%s 不带文件时也会打开它。"), kProgram)) + "\n";
  page += Section(N_("选项"));
  page += OptionItem(*verbose, true) + OptionItem(*version, false);
  page += Section(N_("参见")) + ".BR " + Roff(kProgram) + " (1)\n";
  return page;
}

std::string Completion() {
  std::string words;
  // The options whose value is the next word: after one, the shell's file names. An optional
  // value is joined to its option, so the word after one is a file.
  std::string valued;
  for (const cli::OptionRow& row : cli::kOptionTable) {
    words += std::string(words.empty() ? "" : " ") + row.shortName + " " + row.longName;
    if (row.argument != nullptr && !row.argumentOptional) {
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
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: tavi_man_page terminal|dialog|completion LANGUAGE CATALOGUES SUMMARY "
                 "OUTPUT\n");
    return 2;
  }
  const std::string kind = argv[1];
  language::Speak(argv[3], argv[2]);
  std::string text;
  if (kind == "terminal") {
    text = TerminalPage(argv[4]);
  } else if (kind == "dialog") {
    text = DialogPage(argv[4]);
  } else if (kind == "completion") {
    text = Completion();
  }
  if (text.empty()) {
    std::fprintf(stderr, "tavi_man_page: nothing to write for %s\n", argv[1]);
    return 2;
  }
  std::ofstream out(argv[5], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "tavi_man_page: cannot write %s\n", argv[5]);
    return 1;
  }
  return 0;
}
