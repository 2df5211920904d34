/*
 * Builds the dialog's GTK window from a Layout already in pixels: a non-resizable toplevel with
 * the program's icon, and a fixed container that puts each control's widget at its template place
 * and size. Buttons are not wired here; each is kept with its template id so that a caller can
 * find it through Button and connect its own handlers, and the path entry is kept for Path. The
 * window exists, hidden, from construction; Show centres and maps it, and the destructor destroys
 * it with all its widgets.
 */
#include "linux/desktop/dialog_window.h"

#include <string>

#include "app/firmware_choice.h"
#include "formats/resource_file.h"
#include "linux/desktop/compiled_resources.h"
#include "linux/desktop/dialog_font.h"
#include "linux/desktop/gobject_owners.h"
#include "platform/linux/utf8.h"
#include "res/resource.h"

namespace desktop {

using platform::linux_os::Utf8FromWide;

DialogWindow::DialogWindow(const Layout& layout) {
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_style_context_add_class(gtk_widget_get_style_context(m_window), kDialogStyleClass);
  gtk_window_set_title(GTK_WINDOW(m_window), layout.caption.c_str());
  gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(m_window), GDK_WINDOW_TYPE_HINT_DIALOG);

  const pe::Bytes png = pe::PngOfIconGroup(CompiledResources(), IDR_MAINFRAME);
  GObjectOwner<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  // The loader is closed on every path, even when there is no PNG or the write fails, since
  // GdkPixbuf warns about a loader finalized unclosed; only a load that closes cleanly gives the
  // window an icon.
  if (!png.empty() && gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    gtk_window_set_icon(GTK_WINDOW(m_window), gdk_pixbuf_loader_get_pixbuf(loader.get()));
  } else {
    gdk_pixbuf_loader_close(loader.get(), nullptr);
  }

  m_content = gtk_fixed_new();
  // The container asks for exactly the layout's size, so the non-resizable window fits the
  // template's client area.
  gtk_widget_set_size_request(m_content, layout.width, layout.height);
  gtk_container_add(GTK_CONTAINER(m_window), m_content);
  GList* focusChain = nullptr;
  for (const Control& control : layout.controls) {
    GtkWidget* widget = Build(control);
    gtk_widget_set_size_request(widget, control.width, control.height);
    gtk_fixed_put(GTK_FIXED(m_content), widget, control.x, control.y);
    // Only tab-stop controls join the focus chain, in the layout's order; the first of them is
    // also kept for Show.
    if (control.tabStop) focusChain = g_list_append(focusChain, widget);
    if (control.tabStop && m_firstTabStop == nullptr) m_firstTabStop = widget;
  }
  // The template's order is the tab order, whatever the places.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(m_content), focusChain);
  // GTK copies the chain, so the list can be freed at once.
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(focusChain);
}

DialogWindow::~DialogWindow() {
  // Destroying the window also destroys the container and every control, so no other widget needs
  // freeing.
  if (m_window != nullptr) gtk_widget_destroy(m_window);
}

GtkWidget* DialogWindow::Build(const Control& control) {
  GtkWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kDefaultButton:
    case ControlKind::kPushButton:
      widget = gtk_button_new_with_label(control.text.c_str());
      if (control.kind == ControlKind::kDefaultButton) {
        gtk_widget_set_can_default(widget, TRUE);
        gtk_window_set_default(GTK_WINDOW(m_window), widget);
      }
      // Button searches these pairs in order, so with two buttons of one id the first built is
      // found.
      m_buttons.emplace_back(control.id, widget);
      break;
    case ControlKind::kEdit:
      widget = gtk_entry_new();
      // One character of natural width keeps the entry from asking for more than the template's
      // width.
      gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
      gtk_entry_set_text(GTK_ENTRY(widget), control.text.c_str());
      gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
      if (control.id == IDC_PATH) {
        m_path = widget;
        // The path entry starts with the default firmware path, replacing any text the template
        // gave it.
        gtk_entry_set_text(GTK_ENTRY(widget), Utf8FromWide(app::kDefaultFirmwarePath).c_str());
      }
      break;
    case ControlKind::kLabelLeft:
    case ControlKind::kLabelCenter: {
      widget = gtk_label_new(control.text.c_str());
      const bool centred = control.kind == ControlKind::kLabelCenter;
      gtk_label_set_xalign(GTK_LABEL(widget), centred ? 0.5F : 0.0F);
      gtk_label_set_yalign(GTK_LABEL(widget), 0.0F);
      gtk_label_set_justify(GTK_LABEL(widget), centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
      break;
    }
  }
  // The widget is named by its id in decimal, so id 1 is named "1".
  gtk_widget_set_name(widget, std::to_string(control.id).c_str());
  return widget;
}

GtkWidget* DialogWindow::Button(std::uint32_t id) const {
  for (const auto& [buttonId, widget] : m_buttons) {
    if (buttonId == id) return widget;
  }
  return nullptr;
}

void DialogWindow::Show() {
  // Centred on the primary monitor's work area, as a dialog without a parent is on Windows.
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  // The children are shown and the window's size read before the move, so the window is placed
  // before it first appears. Example: a work area at 0,0 of 1920 by 1040 and a 400 by 200 window
  // give 760, 420.
  gtk_widget_show_all(m_content);
  if (monitor != nullptr) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
    gtk_window_move(GTK_WINDOW(m_window), area.x + (area.width - width) / 2,
                    area.y + (area.height - height) / 2);
  }
  gtk_widget_show(m_window);
  // As on Windows, the first control with a tab stop has the focus at first.
  if (m_firstTabStop != nullptr) gtk_widget_grab_focus(m_firstTabStop);
}

}  // namespace desktop
