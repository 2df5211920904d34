// The file dialog the tool opens for Browse: its caption, its filter lists, and an answer.
#include <vector>

#include "commands.h"
#include "finding.h"
#include "output.h"

namespace driver {
namespace {

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

std::wstring ComboEntries(HWND combo) {
  const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  std::wstring entries;
  for (int i = 0; i < count; ++i) {
    const auto length = static_cast<int>(::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0));
    if (length < 0) continue;
    std::wstring entry(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(static_cast<std::size_t>(length));
    entries += (entries.empty() ? L"" : L"|") + entry;
  }
  return entries;
}

// The file dialog's visible controls as far as they are made: its lists of choices (combo boxes)
// and the box for the file's name.
struct Controls {
  std::vector<HWND> combos;
  HWND nameEdit = nullptr;
  // A dialog still filling itself in shows its lists empty.
  bool Filled() const {
    for (HWND combo : combos) {
      if (::SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0) return nameEdit != nullptr;
    }
    return false;
  }
  std::wstring Described() const {
    std::wstring text = Number(static_cast<long long>(combos.size())) + L" visible combo boxes (";
    for (std::size_t i = 0; i < combos.size(); ++i) {
      text += (i == 0 ? L"" : L", ") + Number(::SendMessageW(combos[i], CB_GETCOUNT, 0, 0)) +
              L" entries";
    }
    return text + L"), " + (nameEdit != nullptr ? L"a" : L"no") + L" visible name box";
  }
};

Controls ControlsOf(HWND files) {
  std::vector<HWND> children;
  ::EnumChildWindows(files, CollectChild, reinterpret_cast<LPARAM>(&children));
  Controls controls;
  for (HWND child : children) {
    if (!::IsWindowVisible(child)) continue;
    const std::wstring cls = ClassOf(child);
    if (cls == L"ComboBox") controls.combos.push_back(child);
    if (cls == L"Edit" && controls.nameEdit == nullptr) controls.nameEdit = child;
  }
  return controls;
}

}  // namespace

int FileDialog(const Args& args) {
  const bool open = args[1] == L"open";
  const std::size_t waitArg = open ? 3 : 2;
  const Deadline deadline(args.size() > waitArg ? Ms(args[waitArg]) : kDefaultWaitMs);
  HWND dialog = WaitDialog(args[0].c_str(), deadline);
  if (dialog == nullptr) return NoDialog(deadline, args[0].c_str());
  HWND files = WaitTop(nullptr, dialog, deadline);
  if (files == nullptr) {
    return GaveUp(deadline, L"no file dialog",
                  L"a visible #32770 window owned by the dialog " + Described(dialog));
  }
  // The dialog shows before it has filled its controls in: a first one in a new prefix, or on a
  // loaded machine, may take a while.
  Controls controls = ControlsOf(files);
  while (!controls.Filled()) {
    if (deadline.Passed()) {
      return GaveUp(deadline, L"file dialog not filled in",
                    L"a list with entries and a name box in " + Described(files),
                    controls.Described());
    }
    deadline.Sleep(kPollMs);
    controls = ControlsOf(files);
  }
  Line(L"filedlg.caption=" + TextOf(files));
  Line(L"filedlg.dialog_enabled=" + Number(::IsWindowEnabled(dialog) ? 1 : 0));
  for (HWND combo : controls.combos) {
    const auto selected = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    Line(L"filedlg.combo id=" + Number(ControlId(combo)) + L" selected=" + Number(selected) +
         L" entries=" + ComboEntries(combo));
  }
  Flush();

  if (!open) {
    PostCommand(files, IDCANCEL);
  } else {
    ::SendMessageW(controls.nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[2].c_str()));
    PostCommand(files, IDOK);
  }
  if (!WaitGone(files, deadline)) {
    return GaveUp(deadline, L"file dialog stays open", L"it to close after the answer",
                  Described(files));
  }
  return 0;
}

}  // namespace driver
