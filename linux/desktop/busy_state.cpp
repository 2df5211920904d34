/*
 * Puts the dialog into and out of its busy state: Enter marks it busy, disables the content,
 * removes the close box and adds the status line; Show updates title and line from byte counts;
 * Leave undoes each step and restores the caption. Without Enter, Show changes only the title.
 */
#include "linux/desktop/busy_state.h"

#include <cstdio>
#include <string>

#include "linux/language/language.h"
#include "res/resource.h"

namespace desktop {

void BusyState::Enter() {
  m_busy = true;
  // Taken before the content is disabled, so that Leave can give the focus back to this widget.
  m_focusBeforeSend = gtk_window_get_focus(m_window.Window());
  gtk_widget_set_sensitive(m_window.Content(), FALSE);
  gtk_window_set_deletable(m_window.Window(), FALSE);
  ShowStatusLine();
}

void BusyState::Leave() {
  m_busy = false;
  gtk_widget_set_sensitive(m_window.Content(), TRUE);
  gtk_window_set_deletable(m_window.Window(), TRUE);
  if (m_status != nullptr) {
    gtk_widget_destroy(m_status);
    m_status = nullptr;
  }
  gtk_window_set_title(m_window.Window(), m_layout.caption.c_str());
  if (m_focusBeforeSend != nullptr) gtk_widget_grab_focus(m_focusBeforeSend);
}

// The send's status line lives only during the send, in the free band under the version text,
// so that no control moves.
void BusyState::ShowStatusLine() {
  for (const Control& control : m_layout.controls) {
    // The version text's control places the line: same width and height, one control height below
    // its top.
    if (control.id != IDC_VERSION_TEXT) continue;
    m_status = gtk_label_new("");
    gtk_widget_set_name(m_status, "status");
    gtk_widget_set_size_request(m_status, control.width, control.height);
    gtk_fixed_put(GTK_FIXED(m_window.Content()), m_status, control.x, control.y + control.height);
    gtk_widget_show(m_status);
  }
}

void BusyState::Show(std::uint64_t sent, std::uint64_t total) {
  if (total == 0) return;
  // 3 MiB of 12 MiB gives 3145728 * 100 / 12582912 = 25, shown as 25% with 3.0 / 12.0 MiB.
  const unsigned percent = static_cast<unsigned>(sent * 100 / total);
  constexpr double kMiB = 1024.0 * 1024.0;
  const std::string figures =
      cli::Format(cli::Tr("正在发送 %u%%（%.1f / %.1f MiB）"), percent,
                  static_cast<double>(sent) / kMiB, static_cast<double>(total) / kMiB);
  gtk_window_set_title(m_window.Window(), (m_layout.caption + " — " + figures).c_str());
  if (m_status != nullptr) gtk_label_set_text(GTK_LABEL(m_status), figures.c_str());
}

}  // namespace desktop
