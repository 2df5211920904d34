// Icons are told apart by drawing each candidate into a bitmap of our own and comparing its
// pixels with a copy of what is on the screen.
#include "screen.h"

#include <vector>

#include "commands.h"
#include "finding.h"
#include "output.h"
#include "owner.h"

namespace driver {
namespace {

// A memory bitmap compatible with the screen, selected into a memory DC for drawing and reading.
class Canvas {
 public:
  Canvas(int width, int height)
      : m_screen(::GetDC(nullptr)),
        m_memory(::CreateCompatibleDC(m_screen)),
        m_bitmap(::CreateCompatibleBitmap(m_screen, width, height)),
        m_old(::SelectObject(m_memory, m_bitmap)) {}
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() {
    ::SelectObject(m_memory, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_memory);
    ::ReleaseDC(nullptr, m_screen);
  }

  HDC Dc() const { return m_memory; }
  // Copies the screen's area at `left`, `top` to the canvas's top left corner.
  void CopyScreen(int left, int top, int width, int height) const {
    ::BitBlt(m_memory, 0, 0, width, height, m_screen, left, top, SRCCOPY);
  }
  COLORREF Pixel(int x, int y) const { return ::GetPixel(m_memory, x, y); }

 private:
  HDC m_screen;
  HDC m_memory;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

}  // namespace

std::wstring IconName(HWND iconControl) {
  if (iconControl == nullptr || !::IsWindowVisible(iconControl)) return L"none";
  RECT r{};
  ::GetWindowRect(iconControl, &r);
  const int width = ::GetSystemMetrics(SM_CXICON);
  const int height = ::GetSystemMetrics(SM_CYICON);
  const Canvas canvas(width, height);
  canvas.CopyScreen(r.left, r.top, width, height);
  std::vector<COLORREF> seen;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) seen.push_back(canvas.Pixel(x, y));
  }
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
  std::size_t bestDiff = seen.size() / 10 + 1;
  for (const auto& candidate : candidates) {
    HBRUSH brush = ::CreateSolidBrush(background);
    RECT all{0, 0, width, height};
    ::FillRect(canvas.Dc(), &all, brush);
    ::DeleteObject(brush);
    ::DrawIcon(canvas.Dc(), 0, 0, ::LoadIconW(nullptr, candidate.id));
    std::size_t diff = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (canvas.Pixel(x, y) != seen[static_cast<std::size_t>(y * width + x)]) ++diff;
      }
    }
    if (diff < bestDiff) {
      bestDiff = diff;
      best = candidate.name;
    }
  }
  return best;
}

// Looks for the application's icon, drawn at the small size, in the left part of the caption.
// Only the pixels the icon covers fully are compared, so the caption's colour does not matter.
int CaptionIcon(const Args& args) {
  const Deadline deadline(kDefaultWaitMs);
  HWND dialog = WaitDialog(args[0].c_str(), deadline);
  if (dialog == nullptr) return NoDialog(deadline, args[0].c_str());
  const Library exe(::LoadLibraryExW(args[1].c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!exe.Valid()) return Fail(L"cannot read the exe");
  const IconHandle icon(::LoadIconW(exe.Get(), MAKEINTRESOURCEW(128)));
  if (!icon.Valid()) return Fail(L"no icon 128");
  const int size = ::GetSystemMetrics(SM_CXSMICON);
  const int areaWidth = 48;
  const int areaHeight = ::GetSystemMetrics(SM_CYCAPTION) + 8;
  const Canvas canvas(areaWidth + 2 * size, areaHeight);
  // The icon drawn on black and on white: where both agree, the icon is opaque.
  RECT black{areaWidth, 0, areaWidth + size, size};
  RECT white{areaWidth + size, 0, areaWidth + 2 * size, size};
  ::FillRect(canvas.Dc(), &black, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::FillRect(canvas.Dc(), &white, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::DrawIconEx(canvas.Dc(), black.left, 0, icon.Get(), size, size, 0, nullptr, DI_NORMAL);
  ::DrawIconEx(canvas.Dc(), white.left, 0, icon.Get(), size, size, 0, nullptr, DI_NORMAL);
  std::vector<POINT> opaque;
  std::vector<COLORREF> colour;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const COLORREF onBlack = canvas.Pixel(black.left + x, y);
      if (onBlack == canvas.Pixel(white.left + x, y)) {
        opaque.push_back(POINT{x, y});
        colour.push_back(onBlack);
      }
    }
  }
  // A dialog just shown may not have drawn its caption yet: looked at again until the icon is
  // there or the time is up.
  std::size_t best = 0;
  bool found = false;
  for (;;) {
    RECT window{};
    ::GetWindowRect(dialog, &window);
    canvas.CopyScreen(window.left, window.top, areaWidth, areaHeight);
    best = 0;
    for (int top = 0; top + size <= areaHeight; ++top) {
      for (int left = 0; left + size <= areaWidth; ++left) {
        std::size_t same = 0;
        for (std::size_t i = 0; i < opaque.size(); ++i) {
          if (canvas.Pixel(left + opaque[i].x, top + opaque[i].y) == colour[i]) ++same;
        }
        if (same > best) best = same;
      }
    }
    found = !opaque.empty() && best * 10 >= opaque.size() * 9;
    if (found || deadline.Passed()) break;
    deadline.Sleep(kPollMs * 5);
  }
  Line(L"opaque=" + Number(static_cast<long long>(opaque.size())));
  Line(L"matched=" + Number(static_cast<long long>(best)));
  Line(std::wstring(L"icon=") + (found ? L"application" : L"other"));
  return 0;
}

}  // namespace driver
