#include "finding.h"

namespace driver {
namespace {

// How long a window may take to answer before it counts as busy.
constexpr UINT kAnswerMs = 500;

struct FindTop {
  const wchar_t* caption;
  HWND owner;
  HWND found;
};

bool Answers(HWND window) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &ignored) != 0;
}

BOOL CALLBACK FindTopProc(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindTop*>(param);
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
  if (window == find->except || !::IsWindowVisible(window) || ClassOf(window) != L"#32770") {
    return TRUE;
  }
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != find->process) return TRUE;
  find->found = window;
  return FALSE;
}

}  // namespace

std::wstring TextOf(HWND window) {
  const auto length = static_cast<int>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = static_cast<int>(
      ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

std::wstring CaptionOf(HWND window) {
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

HWND WaitTop(const wchar_t* caption, HWND owner, DWORD waitMs, DWORD pollMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    FindTop find{caption, owner, nullptr};
    ::EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&find));
    if (find.found != nullptr) return find.found;
    if (::GetTickCount() - start >= waitMs) return nullptr;
    ::Sleep(pollMs);
  }
}

HWND WaitOtherTopOfProcess(HWND window, DWORD waitMs) {
  FindOfProcess find{0, window, nullptr};
  ::GetWindowThreadProcessId(window, &find.process);
  const DWORD start = ::GetTickCount();
  for (;;) {
    ::EnumWindows(FindOfProcessProc, reinterpret_cast<LPARAM>(&find));
    if (find.found != nullptr) return find.found;
    if (::GetTickCount() - start >= waitMs) return nullptr;
    ::Sleep(kPollMs);
  }
}

HWND WaitDialog(const wchar_t* caption) { return WaitTop(caption, nullptr, kDefaultWaitMs); }

bool WaitGone(HWND window) {
  const DWORD start = ::GetTickCount();
  while (::IsWindow(window)) {
    if (::GetTickCount() - start >= kDefaultWaitMs) return false;
    ::Sleep(kPollMs);
  }
  return true;
}

void PostCommand(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

}  // namespace driver
