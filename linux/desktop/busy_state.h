// The dialog while a send runs: it takes no input and cannot be closed, and its title and a
// status line under the version text say how far the send is.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "linux/desktop/dialog_layout.h"
#include "linux/desktop/dialog_window.h"

namespace desktop {

class BusyState {
 public:
  BusyState(DialogWindow& window, const Layout& layout) : m_window(window), m_layout(layout) {}
  BusyState(const BusyState&) = delete;
  BusyState& operator=(const BusyState&) = delete;

  bool Busy() const { return m_busy; }
  void Enter();
  // The figures of `sent` of `total` bytes; nothing before the total is known.
  void Show(std::uint64_t sent, std::uint64_t total);
  // Gives the input back, and the focus to where it was before the send.
  void Leave();

 private:
  void ShowStatusLine();

  DialogWindow& m_window;
  const Layout& m_layout;
  bool m_busy = false;
  GtkWidget* m_status = nullptr;
  GtkWidget* m_focusBeforeSend = nullptr;
};

}  // namespace desktop
