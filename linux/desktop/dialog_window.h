// The dialog's widgets, built from the template's layout: the window with its icon, a fixed
// container holding each control at its place, in the template's tab order.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "linux/desktop/dialog_layout.h"

namespace desktop {

class DialogWindow {
 public:
  explicit DialogWindow(const Layout& layout);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // Centred on the primary monitor's work area, the first tab stop focused.
  void Show();

  GtkWindow* Window() const { return GTK_WINDOW(m_window); }
  GtkWidget* Content() const { return m_content; }
  GtkEntry* Path() const { return GTK_ENTRY(m_path); }
  // The button of the template's control `id`, or null.
  GtkWidget* Button(std::uint32_t id) const;

 private:
  GtkWidget* Build(const Control& control);

  GtkWidget* m_window = nullptr;
  GtkWidget* m_content = nullptr;
  GtkWidget* m_path = nullptr;
  GtkWidget* m_firstTabStop = nullptr;
  std::vector<std::pair<std::uint32_t, GtkWidget*>> m_buttons;
};

}  // namespace desktop
