// The test driver: finds the tool's windows from another process and works them as a person
// would (reads controls, types a path, presses buttons, answers message boxes). One command per
// run; results are printed as "key=value" lines in UTF-8, and the exit code is 0 on success.
//
//   tavi_driver dump CAPTION                       the dialog and its controls
//   tavi_driver set-text CAPTION ID TEXT           replace a control's text
//   tavi_driver click CAPTION ID                   press a button (posted: it may open a box)
//   tavi_driver timed-click CAPTION ID MS          press a button; seconds until a box appears
//   tavi_driver key CAPTION VK                     type a key into the focused control
//   tavi_driver close CAPTION                      press the window's close box
//   tavi_driver msgbox CAPTION [MS]                wait for a box owned by the dialog, read it,
//                                                   press its OK button
//   tavi_driver no-msgbox CAPTION MS               fail if a box appears within MS
//   tavi_driver filedlg CAPTION (cancel | open NAME) [MS]
//                                                   read the file dialog, then cancel it or type
//                                                   a name and open it
//   tavi_driver caption-icon CAPTION EXE           is EXE's icon 128 in the dialog's caption?
//   tavi_driver window-with-text TEXT MS           wait for any program's window showing TEXT,
//                                                   then answer it with No or Cancel
//   tavi_driver hold PATH MS                       keep a file open without sharing for MS
//   tavi_driver writeloop DEVICE FILE              copy FILE to DEVICE in 64 KiB writes
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Default wait for windows to appear or go, in milliseconds.
constexpr DWORD kDefaultWaitMs = 10000;
// Interval between window searches while waiting.
constexpr DWORD kPollMs = 20;
// Control ids from which the message box's text and icon are read.
constexpr int kMessageTextId = 0xFFFF;
constexpr int kMessageIconId = 0x0440;
// Write size shared with the tool's transfer, as the WriteLoop comment states.
constexpr DWORD kChunkBytes = 64 * 1024;

// Prints a wide text as UTF-8.
void Put(const std::wstring& text) {
  // The first call only measures the UTF-8 size and the second fills the buffer. An empty text
  // measures 0 and writes nothing.
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes,
                        nullptr, nullptr);
  // Raw bytes go out. wmain puts stdout in binary mode, so "\n" stays one byte and the output is
  // not recoded.
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void Line(const std::wstring& text) { Put(text + L"\n"); }

// Every failure prints one "error=" line, flushes, and gives exit code 1, which the tests check.
int Fail(const std::wstring& why) {
  Line(L"error=" + why);
  std::fflush(stdout);
  return 1;
}

// Uppercase hex with a 0x prefix, the form the test's control regex expects.
std::wstring Hex(unsigned long long value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"0x%llX", value);
  return text;
}

std::wstring Number(long long value) { return std::to_wstring(value); }

// Backslashes are doubled as well, so an escaped "\n" cannot be confused with a literal backslash
// followed by n. "C:\a" becomes "C:\\a".
std::wstring Escaped(const std::wstring& text) {
  // One line per value: line ends inside texts are written as \n.
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\n') {
      out += L"\\n";
    } else if (c == L'\r') {
      out += L"\\r";
    } else if (c == L'\\') {
      out += L"\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT crosses processes; GetWindowText does not read another process's controls.
  const auto length = static_cast<int>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  // One extra slot holds the terminating null that WM_GETTEXT writes.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = static_cast<int>(
      ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  // Trimmed to what was actually copied. A failed or empty read gives an empty string.
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

std::wstring ClassOf(HWND window) {
  // Class names longer than 255 characters are cut off.
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

// Search state for EnumWindows. A non-null owner selects by owner and ignores the caption;
// otherwise the caption must match exactly. found is the result.
struct FindTop {
  const wchar_t* caption;
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindTopProc(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindTop*>(param);
  // Only visible dialog-class windows are considered.
  if (!::IsWindowVisible(window) || ClassOf(window) != L"#32770") return TRUE;
  if (find->owner != nullptr) {
    if (::GetWindow(window, GW_OWNER) != find->owner) return TRUE;
  } else if (TextOf(window) != find->caption) {
    return TRUE;
  }
  find->found = window;
  // Returning FALSE stops the enumeration at the first match.
  return FALSE;
}

// Searches every 20 ms until a match or until waitMs has passed. The unsigned tick subtraction
// stays correct across counter wrap. A waitMs of 0 still tries once.
HWND WaitTop(const wchar_t* caption, HWND owner, DWORD waitMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    FindTop find{caption, owner, nullptr};
    ::EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&find));
    if (find.found != nullptr) return find.found;
    if (::GetTickCount() - start >= waitMs) return nullptr;
    ::Sleep(kPollMs);
  }
}

HWND WaitDialog(const wchar_t* caption) { return WaitTop(caption, nullptr, kDefaultWaitMs); }

// Returning FALSE for every message leaves all handling to the default dialog code.
INT_PTR CALLBACK IgnoreAll(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The dialog base units of the tool's font, measured on a dialog of our own: MapDialogRect does
// not work on another process's dialog.
bool BaseUnits(int* x, int* y) {
  // An in-memory template needs DWORD alignment. The menu, class and title words stay zero for
  // none, the standard class and an empty title. Because of DS_SETFONT, the point size and face
  // follow.
  struct alignas(4) Template {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title, pointSize;
    wchar_t face[13];
  } tmpl{};
  tmpl.dialog.style = DS_SETFONT | WS_POPUP;
  tmpl.pointSize = 9;
  // The face fits its 13 slots with the null.
  std::wcscpy(tmpl.face, L"MS Shell Dlg");
  HWND dialog = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), &tmpl.dialog, nullptr,
                                             IgnoreAll, 0);
  if (dialog == nullptr) return false;
  // 4 horizontal and 8 vertical dialog units equal one base unit each, so the mapped right and
  // bottom are the base units in pixels.
  RECT units{0, 0, 4, 8};
  ::MapDialogRect(dialog, &units);
  ::DestroyWindow(dialog);
  *x = units.right;
  *y = units.bottom;
  return true;
}

// Space-separated, in the order ParseRect reads.
std::wstring Rect(const RECT& r) {
  return Number(r.left) + L" " + Number(r.top) + L" " + Number(r.right) + L" " + Number(r.bottom);
}

int ControlId(HWND window) { return static_cast<int>(::GetDlgCtrlID(window)); }

// Prints the dialog's properties, one key per line, then a line per child control and the tab
// order. The tests parse these by key.
int Dump(const wchar_t* caption) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  Line(L"caption=" + TextOf(dialog));
  Line(L"class=" + ClassOf(dialog));
  Line(L"style=" + Hex(static_cast<DWORD>(::GetWindowLongW(dialog, GWL_STYLE))));
  Line(L"exstyle=" + Hex(static_cast<DWORD>(::GetWindowLongW(dialog, GWL_EXSTYLE))));
  RECT window{};
  ::GetWindowRect(dialog, &window);
  Line(L"rect=" + Rect(window));
  RECT client{};
  ::GetClientRect(dialog, &client);
  Line(L"client=" + Rect(client));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  Line(L"workarea=" + Rect(monitor.rcWork));
  int baseX = 0;
  int baseY = 0;
  if (!BaseUnits(&baseX, &baseY)) return Fail(L"no base units");
  Line(L"base=" + Number(baseX) + L" " + Number(baseY));
  Line(L"iconic=" + Number(::IsIconic(dialog) ? 1 : 0));
  // DM_GETDEFID puts DC_HASDEFID in the high word only when a default button exists. Otherwise -1
  // is printed.
  const auto defId = static_cast<DWORD>(::SendMessageW(dialog, DM_GETDEFID, 0, 0));
  Line(L"defid=" + Number(HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : -1));

  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  // Focus belongs to the dialog's own GUI thread, so it is read through that thread's info rather
  // than from this process.
  const DWORD threadId = ::GetWindowThreadProcessId(dialog, nullptr);
  if (::GetGUIThreadInfo(threadId, &thread) && thread.hwndFocus != nullptr) {
    Line(L"focus=" + Number(ControlId(thread.hwndFocus)));
  } else {
    Line(L"focus=none");
  }

  // Children are walked in z-order. The test pairs them with template items by this order.
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    Line(L"control id=" + Number(ControlId(child)) + L" class=" + ClassOf(child) +
         L" style=" + Hex(static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE))) +
         L" exstyle=" + Hex(static_cast<DWORD>(::GetWindowLongW(child, GWL_EXSTYLE))) +
         L" rect=" + Rect(r) + L" text=" + Escaped(TextOf(child)));
  }

  std::wstring order;
  // The tab walk starts from the first tab stop and ends when it returns to it. No tab stops gives
  // an empty list.
  HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
  for (HWND item = first; item != nullptr;) {
    order += (order.empty() ? L"" : L" ") + Number(ControlId(item));
    item = ::GetNextDlgTabItem(dialog, item, FALSE);
    if (item == first) break;
  }
  Line(L"taborder=" + order);
  return 0;
}

int SetText(const wchar_t* caption, int id, const wchar_t* text) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  HWND control = ::GetDlgItem(dialog, id);
  if (control == nullptr) return Fail(L"no control");
  ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  return 0;
}

int Click(const wchar_t* caption, int id) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  HWND button = ::GetDlgItem(dialog, id);
  if (button == nullptr) return Fail(L"no control");
  // Posted: the handler may open a modal box, and a sent message would wait for it to close.
  ::PostMessageW(button, BM_CLICK, 0, 0);
  return 0;
}

int Key(const wchar_t* caption, WORD vk) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  ::SetForegroundWindow(dialog);
  // A key-down followed by a key-up with the same key. SendInput reports how many it inserted, and
  // fewer than 2 means input was blocked.
  INPUT keys[2] = {};
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = vk;
  keys[1] = keys[0];
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  if (::SendInput(2, keys, sizeof keys[0]) != 2) return Fail(L"SendInput");
  return 0;
}

int Close(const wchar_t* caption) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}

// Compares the icon shown by a message box with the system's icons, by drawing each candidate on
// the box's background and comparing pixels with what is on the screen.
std::wstring IconName(HWND iconControl) {
  // A missing or hidden icon control reports "none".
  if (iconControl == nullptr || !::IsWindowVisible(iconControl)) return L"none";
  RECT r{};
  ::GetWindowRect(iconControl, &r);
  const int width = ::GetSystemMetrics(SM_CXICON);
  const int height = ::GetSystemMetrics(SM_CYICON);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP shot = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = ::SelectObject(memory, shot);
  ::BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  std::vector<COLORREF> seen;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) seen.push_back(::GetPixel(memory, x, y));
  }
  // The top-left pixel is taken as the box's background.
  const COLORREF background = seen.empty() ? 0 : seen.front();

  struct Candidate {
    const wchar_t* name;
    const wchar_t* id;
  };
  const Candidate candidates[] = {{L"exclamation", IDI_EXCLAMATION},
                                  {L"stop", IDI_HAND},
                                  {L"question", IDI_QUESTION},
                                  {L"information", IDI_ASTERISK}};
  std::wstring best = L"unknown";
  // A candidate must differ in fewer pixels than a tenth of the area plus one. For 32 × 32 that is
  // under 103 of 1024. Otherwise the result is "unknown". On a tie the earlier candidate stays.
  std::size_t bestDiff = seen.size() / 10 + 1;
  for (const auto& candidate : candidates) {
    // The area is refilled with the background for each candidate, so earlier drawings do not leak
    // into the comparison.
    HBRUSH brush = ::CreateSolidBrush(background);
    RECT all{0, 0, width, height};
    ::FillRect(memory, &all, brush);
    ::DeleteObject(brush);
    ::DrawIcon(memory, 0, 0, ::LoadIconW(nullptr, candidate.id));
    std::size_t diff = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (::GetPixel(memory, x, y) != seen[static_cast<std::size_t>(y * width + x)]) ++diff;
      }
    }
    if (diff < bestDiff) {
      bestDiff = diff;
      best = candidate.name;
    }
  }
  ::SelectObject(memory, old);
  ::DeleteObject(shot);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return best;
}

int MessageBoxCommand(const wchar_t* caption, DWORD waitMs) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  // The box is found by its owner, not its caption. Only a box owned by the main dialog counts.
  HWND box = WaitTop(nullptr, dialog, waitMs);
  if (box == nullptr) return Fail(L"no message box");
  ::Sleep(100);  // let it paint before its icon is compared
  Line(L"box.caption=" + TextOf(box));
  Line(L"box.text=" + Escaped(TextOf(::GetDlgItem(box, kMessageTextId))));
  Line(L"box.icon=" + IconName(::GetDlgItem(box, kMessageIconId)));
  Line(L"box.owner=" + std::wstring(::GetWindow(box, GW_OWNER) == dialog ? L"dialog" : L"other"));
  Line(L"box.ok=" + std::wstring(::GetDlgItem(box, IDOK) != nullptr ? L"1" : L"0"));
  Line(L"box.dialog_enabled=" + Number(::IsWindowEnabled(dialog) ? 1 : 0));
  // Output is flushed before the box is answered, so the test has the reading even if closing
  // later fails.
  std::fflush(stdout);
  HWND ok = ::GetDlgItem(box, IDOK);
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
  const DWORD start = ::GetTickCount();
  // The command waits up to 10 seconds until the box is destroyed, so the tool has resumed before
  // the next driver command.
  while (::IsWindow(box)) {
    if (::GetTickCount() - start >= kDefaultWaitMs) return Fail(L"box stays open");
    ::Sleep(kPollMs);
  }
  return 0;
}

int NoMessageBox(const wchar_t* caption, DWORD waitMs) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  // Success here means waiting the full waitMs with no box owned by the dialog.
  HWND box = WaitTop(nullptr, dialog, waitMs);
  if (box != nullptr) return Fail(L"message box: " + TextOf(::GetDlgItem(box, kMessageTextId)));
  return 0;
}

struct Children {
  std::vector<HWND> all;
};

// EnumChildWindows also visits grandchildren, so controls nested in panes are collected.
BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<Children*>(param)->all.push_back(window);
  return TRUE;
}

int FileDialog(const wchar_t* caption, const std::wstring& action, const wchar_t* name,
               DWORD waitMs) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  // The file dialog is found as any dialog-class window owned by the main dialog.
  HWND files = WaitTop(nullptr, dialog, waitMs);
  if (files == nullptr) return Fail(L"no file dialog");
  ::Sleep(200);  // the dialog fills its controls after it shows
  Line(L"filedlg.caption=" + TextOf(files));
  Line(L"filedlg.dialog_enabled=" + Number(::IsWindowEnabled(dialog) ? 1 : 0));
  Children children;
  ::EnumChildWindows(files, CollectChild, reinterpret_cast<LPARAM>(&children));
  HWND nameEdit = nullptr;
  for (HWND child : children.all) {
    const std::wstring cls = ClassOf(child);
    // Each visible combo's entries are joined with "|" and its current selection is printed. The
    // test finds the filter list this way.
    if (cls == L"ComboBox" && ::IsWindowVisible(child)) {
      const auto count = static_cast<int>(::SendMessageW(child, CB_GETCOUNT, 0, 0));
      std::wstring entries;
      for (int i = 0; i < count; ++i) {
        const auto length = static_cast<int>(::SendMessageW(child, CB_GETLBTEXTLEN, i, 0));
        // CB_ERR is negative and skips that entry.
        if (length < 0) continue;
        std::wstring entry(static_cast<std::size_t>(length) + 1, L'\0');
        ::SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
        // The trailing null that CB_GETLBTEXT wrote is dropped.
        entry.resize(static_cast<std::size_t>(length));
        entries += (entries.empty() ? L"" : L"|") + entry;
      }
      const auto selected = static_cast<int>(::SendMessageW(child, CB_GETCURSEL, 0, 0));
      Line(L"filedlg.combo id=" + Number(ControlId(child)) + L" selected=" + Number(selected) +
           L" entries=" + entries);
    }
    // The first visible edit found is taken as the file name box.
    if (cls == L"Edit" && ::IsWindowVisible(child) && nameEdit == nullptr) nameEdit = child;
  }
  std::fflush(stdout);

  // Cancel needs no name box. Open types the name first and then posts OK.
  if (action == L"cancel") {
    ::PostMessageW(files, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(files, IDCANCEL)));
  } else {
    if (nameEdit == nullptr) return Fail(L"no file name box");
    ::SendMessageW(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    ::PostMessageW(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(files, IDOK)));
  }
  // The command does not return until the file dialog is gone, so the tool has already acted on
  // the pick when the test reads the box.
  const DWORD start = ::GetTickCount();
  while (::IsWindow(files)) {
    if (::GetTickCount() - start >= kDefaultWaitMs) return Fail(L"file dialog stays open");
    ::Sleep(kPollMs);
  }
  return 0;
}

// text is the sought substring, found is the matching top-level window, and seen is the full text
// of the child that matched.
struct FindText {
  std::wstring text;
  HWND found;
  std::wstring seen;
};

BOOL CALLBACK FindTextInChild(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindText*>(param);
  const std::wstring text = TextOf(window);
  // A substring match, so longer messages that name the text also match.
  if (text.find(find->text) == std::wstring::npos) return TRUE;
  find->seen = text;
  return FALSE;
}

BOOL CALLBACK FindTextInTop(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindText*>(param);
  // Only visible top-level windows are searched, through all their children.
  if (!::IsWindowVisible(window)) return TRUE;
  ::EnumChildWindows(window, FindTextInChild, param);
  // A non-empty seen after the child walk means a child matched.
  if (find->seen.empty()) return TRUE;
  find->found = window;
  return FALSE;
}

// Waits for a window of any program that shows TEXT, prints it and answers it with No/Cancel.
int WindowWithText(const wchar_t* text, DWORD waitMs) {
  const DWORD start = ::GetTickCount();
  FindText find{text, nullptr, L""};
  for (;;) {
    ::EnumWindows(FindTextInTop, reinterpret_cast<LPARAM>(&find));
    if (find.found != nullptr) break;
    if (::GetTickCount() - start >= waitMs) return Fail(L"no window shows it");
    ::Sleep(kPollMs);
  }
  Line(L"window.caption=" + TextOf(find.found));
  Line(L"window.text=" + Escaped(find.seen));
  std::fflush(stdout);
  // No is chosen where the window has it, otherwise Cancel. The answer is posted and its closing
  // is not awaited.
  const int answer = ::GetDlgItem(find.found, IDNO) != nullptr ? IDNO : IDCANCEL;
  ::PostMessageW(find.found, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
  return 0;
}

int Hold(const wchar_t* path, DWORD ms) {
  // Share mode 0 makes every other open of the file fail while it is held.
  HANDLE file = ::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(L"open " + Number(::GetLastError()));
  // "held=1" is flushed before sleeping, so the reader knows the file is locked during the wait.
  Line(L"held=1");
  std::fflush(stdout);
  ::Sleep(ms);
  ::CloseHandle(file);
  return 0;
}

// The bare loop the tool's transfer is measured against: the same chunk size, one write each.
int WriteLoop(const wchar_t* device, const wchar_t* path) {
  // The device is opened with read and write sharing, and the source file without sharing.
  HANDLE out = ::CreateFileW(device, GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return Fail(L"device " + Number(::GetLastError()));
  HANDLE in = ::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (in == INVALID_HANDLE_VALUE) {
    ::CloseHandle(out);
    return Fail(L"file " + Number(::GetLastError()));
  }
  std::vector<char> buffer(kChunkBytes);
  LARGE_INTEGER frequency{};
  LARGE_INTEGER begin{};
  LARGE_INTEGER end{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&begin);
  unsigned long long total = 0;
  for (;;) {
    DWORD got = 0;
    // The loop stops on a read error, at end of file, or on a failed or short write. A 1 MiB file
    // takes 16 writes.
    if (!::ReadFile(in, buffer.data(), kChunkBytes, &got, nullptr) || got == 0) break;
    DWORD written = 0;
    if (!::WriteFile(out, buffer.data(), got, &written, nullptr) || written != got) break;
    total += written;
  }
  ::QueryPerformanceCounter(&end);
  ::CloseHandle(in);
  ::CloseHandle(out);
  Line(L"bytes=" + Number(static_cast<long long>(total)));
  // Only the copy loop is timed, with the performance counter, not the opens.
  Line(L"seconds=" + std::to_wstring(static_cast<double>(end.QuadPart - begin.QuadPart) /
                                     static_cast<double>(frequency.QuadPart)));
  return 0;
}

// Looks for the application's icon, drawn at the small size, in the left part of the caption.
// Only the pixels the icon covers fully are compared, so the caption's colour does not matter.
int CaptionIcon(const wchar_t* caption, const wchar_t* exePath) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  HMODULE exe = ::LoadLibraryExW(exePath, nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (exe == nullptr) return Fail(L"cannot read the exe");
  // 128 is the icon id the command checks for, as its usage line states.
  HICON icon = ::LoadIconW(exe, MAKEINTRESOURCEW(128));
  if (icon == nullptr) {
    ::FreeLibrary(exe);
    return Fail(L"no icon 128");
  }
  const int size = ::GetSystemMetrics(SM_CXSMICON);
  // Only the leftmost 48 pixels of the window, and slightly more than the caption height, are
  // captured.
  const int areaWidth = 48;
  const int areaHeight = ::GetSystemMetrics(SM_CYCAPTION) + 8;
  ::Sleep(200);
  RECT window{};
  ::GetWindowRect(dialog, &window);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  // The bitmap is twice the icon size wider, so the two reference drawings sit to the right of the
  // capture.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, areaWidth + 2 * size, areaHeight);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, areaWidth, areaHeight, screen, window.left, window.top, SRCCOPY);
  // The icon drawn on black and on white: where both agree, the icon is opaque.
  RECT black{areaWidth, 0, areaWidth + size, size};
  RECT white{areaWidth + size, 0, areaWidth + 2 * size, size};
  ::FillRect(memory, &black, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::FillRect(memory, &white, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::DrawIconEx(memory, black.left, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  ::DrawIconEx(memory, white.left, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  std::vector<POINT> opaque;
  std::vector<COLORREF> colour;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const COLORREF onBlack = ::GetPixel(memory, black.left + x, y);
      // A pixel with the same colour on black and on white is opaque, and its colour is what the
      // caption should show there.
      if (onBlack == ::GetPixel(memory, white.left + x, y)) {
        opaque.push_back(POINT{x, y});
        colour.push_back(onBlack);
      }
    }
  }
  std::size_t best = 0;
  // Every placement of the icon inside the captured area is tried, keeping the highest count of
  // matching opaque pixels. With a 16-pixel icon, that is 33 positions per row.
  for (int top = 0; top + size <= areaHeight; ++top) {
    for (int left = 0; left + size <= areaWidth; ++left) {
      std::size_t same = 0;
      for (std::size_t i = 0; i < opaque.size(); ++i) {
        if (::GetPixel(memory, left + opaque[i].x, top + opaque[i].y) == colour[i]) ++same;
      }
      if (same > best) best = same;
    }
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  ::DestroyIcon(icon);
  ::FreeLibrary(exe);
  Line(L"opaque=" + Number(static_cast<long long>(opaque.size())));
  Line(L"matched=" + Number(static_cast<long long>(best)));
  // A match needs at least 90% of the opaque pixels. With 200 opaque pixels, 180 must match. An
  // icon with no opaque pixels never matches.
  const bool found = !opaque.empty() && best * 10 >= opaque.size() * 9;
  Line(std::wstring(L"icon=") + (found ? L"application" : L"other"));
  return 0;
}

// Presses a button and measures the time until a message box owned by the dialog appears.
int TimedClick(const wchar_t* caption, int id, DWORD waitMs) {
  HWND dialog = WaitDialog(caption);
  if (dialog == nullptr) return Fail(L"no dialog");
  HWND button = ::GetDlgItem(dialog, id);
  if (button == nullptr) return Fail(L"no control");
  LARGE_INTEGER frequency{};
  LARGE_INTEGER begin{};
  LARGE_INTEGER end{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&begin);
  ::PostMessageW(button, BM_CLICK, 0, 0);
  // Polls every millisecond rather than every 20, for finer timing. The time runs from just before
  // the click is posted until the owned box is found.
  const DWORD start = ::GetTickCount();
  for (;;) {
    FindTop find{nullptr, dialog, nullptr};
    ::EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&find));
    if (find.found != nullptr) break;
    if (::GetTickCount() - start >= waitMs) return Fail(L"no message box");
    ::Sleep(1);
  }
  ::QueryPerformanceCounter(&end);
  Line(L"seconds=" + std::to_wstring(static_cast<double>(end.QuadPart - begin.QuadPart) /
                                     static_cast<double>(frequency.QuadPart)));
  return 0;
}

// Decimal only. Text that is not a number gives 0.
DWORD Ms(const wchar_t* text) { return static_cast<DWORD>(std::wcstoul(text, nullptr, 10)); }
// Base 0 accepts "0x" hexadecimal, and a leading 0 reads as octal. Text that is not a number gives
// 0.
int Int(const wchar_t* text) { return static_cast<int>(std::wcstol(text, nullptr, 0)); }

int Usage() { return Fail(L"usage: see the comment at the top of driver.cpp"); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Binary mode keeps "\n" as one byte in the UTF-8 output.
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 2) return Usage();
  const std::wstring command = argv[1];
  // Counts the arguments after the command name. Each command requires an exact count, or a range
  // for msgbox and filedlg.
  const auto args = static_cast<std::size_t>(argc - 2);
  wchar_t** arg = argv + 2;
  int rc = 0;
  if (command == L"dump" && args == 1) {
    rc = Dump(arg[0]);
  } else if (command == L"set-text" && args == 3) {
    rc = SetText(arg[0], Int(arg[1]), arg[2]);
  } else if (command == L"click" && args == 2) {
    rc = Click(arg[0], Int(arg[1]));
  } else if (command == L"timed-click" && args == 3) {
    rc = TimedClick(arg[0], Int(arg[1]), Ms(arg[2]));
  } else if (command == L"key" && args == 2) {
    rc = Key(arg[0], static_cast<WORD>(Int(arg[1])));
  } else if (command == L"close" && args == 1) {
    rc = Close(arg[0]);
  } else if (command == L"msgbox" && (args == 1 || args == 2)) {
    rc = MessageBoxCommand(arg[0], args == 2 ? Ms(arg[1]) : kDefaultWaitMs);
  } else if (command == L"no-msgbox" && args == 2) {
    rc = NoMessageBox(arg[0], Ms(arg[1]));
  } else if (command == L"filedlg" && args >= 2 && std::wstring(arg[1]) == L"cancel") {
    rc = FileDialog(arg[0], L"cancel", nullptr, args >= 3 ? Ms(arg[2]) : kDefaultWaitMs);
  } else if (command == L"filedlg" && args >= 3 && std::wstring(arg[1]) == L"open") {
    rc = FileDialog(arg[0], L"open", arg[2], args >= 4 ? Ms(arg[3]) : kDefaultWaitMs);
  } else if (command == L"caption-icon" && args == 2) {
    rc = CaptionIcon(arg[0], arg[1]);
  } else if (command == L"window-with-text" && args == 2) {
    rc = WindowWithText(arg[0], Ms(arg[1]));
  } else if (command == L"hold" && args == 2) {
    rc = Hold(arg[0], Ms(arg[1]));
  } else if (command == L"writeloop" && args == 2) {
    rc = WriteLoop(arg[0], arg[1]);
  } else {
    rc = Usage();
  }
  // Flushes once more so that output written before any exit path reaches the reader.
  std::fflush(stdout);
  return rc;
}
