#include "framework/message_map.h"

namespace framework {

const MessageMap* CCmdTarget::GetThisMessageMap() {
  static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
  static const MessageMap map = {nullptr, entries};
  return &map;
}

bool CCmdTarget::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
  const UINT id = message == WM_COMMAND ? LOWORD(wParam) : 0;
  for (const MessageMap* map = GetMessageMap(); map != nullptr;
       map = map->base != nullptr ? map->base() : nullptr) {
    for (const MessageMapEntry* entry = map->entries; entry->message != 0; ++entry) {
      if (entry->message == message && entry->code == code && entry->id == id) {
        *result = entry->thunk(this, wParam, lParam);
        return true;
      }
    }
  }
  return false;
}

bool CCmdTarget::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Each dispatch has its own flag: a handler that opens a modal loop (a box, the file dialog)
  // has messages dispatched inside it, and their flags are not this one's.
  bool useDefault = false;
  bool* const outer = m_default;
  m_default = &useDefault;
  bool handled = false;
  const bool completed = Guarded([&] { handled = Dispatch(message, wParam, lParam, result); });
  m_default = outer;
  if (!completed) {
    *result = 0;
    return true;
  }
  return handled && !useDefault;
}

void CCmdTarget::ShowFileErrorGuarded(const CFileException& error) noexcept {
  try {
    ShowFileError(error);
  } catch (const std::bad_alloc&) {
    ShowUnexpectedError(Unexpected::outOfMemory);
  } catch (...) {
    ShowUnexpectedError(Unexpected::other);
  }
}

}  // namespace framework
