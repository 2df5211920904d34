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

}  // namespace

int FileDialog(const Args& args) {
  const bool open = args[1] == L"open";
  const std::size_t waitArg = open ? 3 : 2;
  const DWORD waitMs = args.size() > waitArg ? Ms(args[waitArg]) : kDefaultWaitMs;
  const DWORD start = ::GetTickCount();
  // A tool that is opening its first file dialog answers only once that dialog is up: the wait
  // for its own dialog is part of the wait for the file dialog.
  HWND dialog = WaitTop(args[0].c_str(), nullptr, waitMs);
  if (dialog == nullptr) return Fail(L"no dialog");
  const DWORD waited = ::GetTickCount() - start;
  HWND files = WaitTop(nullptr, dialog, waited < waitMs ? waitMs - waited : 0);
  if (files == nullptr) return Fail(L"no file dialog");
  ::Sleep(200);  // the dialog fills its controls after it shows
  Line(L"filedlg.caption=" + TextOf(files));
  Line(L"filedlg.dialog_enabled=" + Number(::IsWindowEnabled(dialog) ? 1 : 0));
  std::vector<HWND> children;
  ::EnumChildWindows(files, CollectChild, reinterpret_cast<LPARAM>(&children));
  HWND nameEdit = nullptr;
  for (HWND child : children) {
    const std::wstring cls = ClassOf(child);
    if (cls == L"ComboBox" && ::IsWindowVisible(child)) {
      const auto selected = static_cast<int>(::SendMessageW(child, CB_GETCURSEL, 0, 0));
      Line(L"filedlg.combo id=" + Number(ControlId(child)) + L" selected=" + Number(selected) +
           L" entries=" + ComboEntries(child));
    }
    if (cls == L"Edit" && ::IsWindowVisible(child) && nameEdit == nullptr) nameEdit = child;
  }
  Flush();

  if (!open) {
    PostCommand(files, IDCANCEL);
  } else {
    if (nameEdit == nullptr) return Fail(L"no file name box");
    ::SendMessageW(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[2].c_str()));
    PostCommand(files, IDOK);
  }
  if (!WaitGone(files)) return Fail(L"file dialog stays open");
  return 0;
}

}  // namespace driver
