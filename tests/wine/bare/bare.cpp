// The benchmark's bare program: a dialog whose OK button copies a file to a device in 64 KiB
// writes and then shows the tool's success box, so that a timed click measures it exactly as it
// measures the tool, less the finding of the printer and the framework.
//   tavi_bare DEVICE FILE
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <vector>

#include "transfer/chunk.h"
#include "transfer/messages.h"

namespace {

using transfer::kChunkBytes;
constexpr wchar_t kCaption[] = L"tavi_bare";
// Not the dialog's caption, by which the driver tells the dialog from its box.
constexpr wchar_t kBoxCaption[] = L"bare";

const wchar_t* g_device = nullptr;
const wchar_t* g_file = nullptr;

void Copy() {
  HANDLE out =
      ::CreateFileW(g_device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return;
  HANDLE in = ::CreateFileW(g_file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in != INVALID_HANDLE_VALUE) {
    std::vector<char> buffer(kChunkBytes);
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(in, buffer.data(), kChunkBytes, &got, nullptr) || got == 0) break;
      DWORD written = 0;
      if (!::WriteFile(out, buffer.data(), got, &written, nullptr) || written != got) break;
    }
    ::CloseHandle(in);
  }
  ::CloseHandle(out);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ::CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                        10, 10, 80, 24, dialog, reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Copy();
        // The tool's box: its text, and the icon the framework gives a plain OK box.
        ::MessageBoxW(dialog, transfer::kMsgSent, kBoxCaption, MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 3) return 2;
  g_device = argv[1];
  g_file = argv[2];
  struct alignas(4) Template {
    DLGTEMPLATE dialog;
    WORD menu, windowClass;
    wchar_t title[sizeof kCaption / sizeof kCaption[0]];
  } tmpl{};
  tmpl.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_CENTER | DS_MODALFRAME;
  tmpl.dialog.cx = 120;
  tmpl.dialog.cy = 40;
  for (std::size_t i = 0; i < sizeof kCaption / sizeof kCaption[0]; ++i)
    tmpl.title[i] = kCaption[i];
  const INT_PTR result = ::DialogBoxIndirectParamW(instance, &tmpl.dialog, nullptr, DialogProc, 0);
  ::LocalFree(argv);
  return result == -1 ? 1 : 0;
}
