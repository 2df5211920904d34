/*
 * Finds visible top-level dialogs (class #32770) by caption, by owner or by process, and describes
 * windows for failure messages. Each wait enumerates top-level windows, passing a small struct
 * through LPARAM; the callback stores the match and returns FALSE to stop. The wait then sleeps in
 * steps clamped by its Deadline until a match appears or time runs out. A caption search also
 * requires the dialog to answer WM_NULL within kAnswerMs. A failed wait reports through NoDialog
 * or GaveUp, which add the elapsed time to the message.
 */
#include "finding.h"

#include "output.h"

namespace driver {
namespace {

// How long a window may take to answer before it counts as busy.
constexpr UINT kAnswerMs = 500;

struct FindTop {
  const wchar_t* caption;
  HWND owner;
  HWND found;
};

// SMTO_ABORTIFHUNG returns at once for a thread the system already counts as hung; otherwise the
// call waits up to kAnswerMs, and a zero result means no answer.
bool Answers(HWND window) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &ignored) != 0;
}

BOOL CALLBACK FindTopProc(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindTop*>(param);
  // When an owner is given, the caption is ignored and the answer check is skipped; the first
  // visible dialog with that owner matches.
  if (!::IsWindowVisible(window) || ClassOf(window) != L"#32770") return TRUE;
  if (find->owner != nullptr) {
    if (::GetWindow(window, GW_OWNER) != find->owner) return TRUE;
  } else if (CaptionOf(window) != find->caption || !Answers(window)) {
    return TRUE;
  }
  find->found = window;
  return FALSE;
}

struct FindOfProcess {
  DWORD process;
  HWND except;
  HWND found;
};

BOOL CALLBACK FindOfProcessProc(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindOfProcess*>(param);
  // The excepted window is skipped so that a different dialog of the same process is found.
  if (window == find->except || !::IsWindowVisible(window) || ClassOf(window) != L"#32770") {
    return TRUE;
  }
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != find->process) return TRUE;
  find->found = window;
  return FALSE;
}

BOOL CALLBACK DescribeVisible(HWND window, LPARAM param) {
  if (!::IsWindowVisible(window)) return TRUE;
  auto* seen = reinterpret_cast<std::wstring*>(param);
  *seen += (seen->empty() ? L"" : L"; ") + Described(window);
  return TRUE;
}

}  // namespace

void Deadline::Sleep(DWORD ms) const {
  // Clamps the sleep to the time left, so a poll never oversleeps the deadline: asking for 100 ms
  // with 30 ms left sleeps 30.
  const DWORD left = Left();
  ::Sleep(ms < left ? ms : left);
}

std::wstring TextOf(HWND window) {
  const auto length = static_cast<int>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  // One extra character leaves room for the terminator. The result is trimmed to the count
  // WM_GETTEXT reports, and a negative count becomes empty.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = static_cast<int>(
      ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

std::wstring CaptionOf(HWND window) {
  // Captions longer than 255 characters are cut short.
  wchar_t caption[256] = {};
  ::GetWindowTextW(window, caption, 256);
  return caption;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

int ControlId(HWND window) { return static_cast<int>(::GetDlgCtrlID(window)); }

std::wstring Described(HWND window) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  const HWND owner = ::GetWindow(window, GW_OWNER);
  return Hex(reinterpret_cast<ULONG_PTR>(window)) + L" " + ClassOf(window) + L" \"" +
         Escaped(CaptionOf(window)) + L"\"" +
         (owner != nullptr ? L" owner " + Hex(reinterpret_cast<ULONG_PTR>(owner)) : L"") +
         (::IsWindowVisible(window) ? L"" : L" hidden") +
         (::IsWindowEnabled(window) ? L"" : L" disabled") +
         (Answers(window) ? L"" : L" not answering") + L" process " + Hex(process);
}

std::wstring VisibleTops() {
  std::wstring seen;
  ::EnumWindows(DescribeVisible, reinterpret_cast<LPARAM>(&seen));
  return L"visible windows: " + (seen.empty() ? std::wstring(L"none") : seen);
}

// Each pass searches once before it checks the deadline, so a zero deadline still gives exactly
// one search.
HWND WaitTop(const wchar_t* caption, HWND owner, const Deadline& deadline, DWORD pollMs) {
  for (;;) {
    FindTop find{caption, owner, nullptr};
    ::EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&find));
    if (find.found != nullptr) return find.found;
    if (deadline.Passed()) return nullptr;
    deadline.Sleep(pollMs);
  }
}

HWND WaitOtherTopOfProcess(HWND window, const Deadline& deadline) {
  // The process is looked up once, and the same struct is reused across passes.
  FindOfProcess find{0, window, nullptr};
  ::GetWindowThreadProcessId(window, &find.process);
  for (;;) {
    ::EnumWindows(FindOfProcessProc, reinterpret_cast<LPARAM>(&find));
    if (find.found != nullptr) return find.found;
    if (deadline.Passed()) return nullptr;
    deadline.Sleep(kPollMs);
  }
}

HWND WaitDialog(const wchar_t* caption, const Deadline& deadline) {
  return WaitTop(caption, nullptr, deadline);
}

bool WaitGone(HWND window, const Deadline& deadline) {
  // Returns true as soon as the handle no longer names a window, and false if it still exists when
  // the deadline passes.
  while (::IsWindow(window)) {
    if (deadline.Passed()) return false;
    deadline.Sleep(kPollMs);
  }
  return true;
}

int GaveUp(const Deadline& deadline, const std::wstring& why, const std::wstring& waitedFor,
           const std::wstring& seen) {
  return Fail(why + L": waited " + Number(deadline.Elapsed()) + L" ms for " + waitedFor +
              L"; saw " + seen);
}

int NoDialog(const Deadline& deadline, const wchar_t* caption) {
  return GaveUp(deadline, L"no dialog",
                L"a visible #32770 window captioned \"" + Escaped(caption) +
                    L"\" that answers within " + Number(kAnswerMs) + L" ms");
}

void PostCommand(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

}  // namespace driver
