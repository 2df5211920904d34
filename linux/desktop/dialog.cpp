#include "linux/desktop/dialog.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "formats/resource_file.h"
#include "linux/desktop/busy_state.h"
#include "linux/desktop/compiled_resources.h"
#include "linux/desktop/dialog_font.h"
#include "linux/desktop/dialog_layout.h"
#include "linux/desktop/dialog_window.h"
#include "linux/desktop/firmware_chooser.h"
#include "linux/desktop/message_box.h"
#include "linux/runner/background_send.h"
#include "res/resource.h"

namespace desktop {
namespace {

// The system's command identifiers of a dialog's confirm and cancel buttons.
constexpr std::uint32_t kIdOk = 1;
constexpr std::uint32_t kIdCancel = 2;
constexpr int kProgressMilliseconds = 100;

// What the dialog's controls do: confirm sends, in the background, and ends in the outcome's box;
// Browse chooses the file; Esc, the close box and Exit end the dialog unless a send runs.
class Dialog {
 public:
  Dialog(platform::linux_os::LinuxPlatform& os, Layout layout);
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  void Show() { m_window.Show(); }

 private:
  void Connect(std::uint32_t id, GCallback handler);
  void Confirm();
  void Finished();

  static void OnConfirm(GtkButton* /*button*/, gpointer self) {
    static_cast<Dialog*>(self)->Confirm();
  }
  static void OnBrowse(GtkButton* /*button*/, gpointer self) {
    auto* dialog = static_cast<Dialog*>(self);
    ChooseFirmware(dialog->m_window.Window(), dialog->m_window.Path());
  }
  static void OnExit(GtkButton* /*button*/, gpointer /*self*/) { gtk_main_quit(); }
  static gboolean OnDelete(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer self) {
    if (!static_cast<Dialog*>(self)->m_busy.Busy()) gtk_main_quit();
    return TRUE;
  }
  static gboolean OnKey(GtkWidget* /*window*/, GdkEventKey* event, gpointer self) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    if (!static_cast<Dialog*>(self)->m_busy.Busy()) gtk_main_quit();
    return TRUE;
  }
  static gboolean OnProgressTick(gpointer self) {
    auto* dialog = static_cast<Dialog*>(self);
    dialog->m_busy.Show(dialog->m_run->Sent(), dialog->m_run->Total());
    return G_SOURCE_CONTINUE;
  }
  static gboolean OnWorkerEnded(gpointer self) {
    static_cast<Dialog*>(self)->Finished();
    return G_SOURCE_REMOVE;
  }

  platform::linux_os::LinuxPlatform& m_os;
  Layout m_layout;
  DialogWindow m_window;
  BusyState m_busy;
  guint m_progressTimer = 0;
  std::unique_ptr<runner::BackgroundSend> m_run;
};

Dialog::Dialog(platform::linux_os::LinuxPlatform& os, Layout layout)
    : m_os(os), m_layout(std::move(layout)), m_window(m_layout), m_busy(m_window, m_layout) {
  Connect(kIdOk, G_CALLBACK(OnConfirm));
  Connect(kIdCancel, G_CALLBACK(OnExit));
  Connect(IDC_BROWSE, G_CALLBACK(OnBrowse));
  g_signal_connect(m_window.Window(), "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(m_window.Window(), "key-press-event", G_CALLBACK(OnKey), this);
}

Dialog::~Dialog() {
  m_run.reset();
  if (m_progressTimer != 0) g_source_remove(m_progressTimer);
}

void Dialog::Connect(std::uint32_t id, GCallback handler) {
  GtkWidget* button = m_window.Button(id);
  if (button != nullptr) g_signal_connect(button, "clicked", handler, this);
}

void Dialog::Confirm() {
  if (m_busy.Busy()) return;
  // The whole text as typed: blanks are part of a name.
  const std::string path = gtk_entry_get_text(m_window.Path());
  m_busy.Enter();
  // The Upgrade command's own lookups choose the printer, as in the Windows program.
  m_run = std::make_unique<runner::BackgroundSend>(m_os, path, std::wstring(), nullptr,
                                                   [this] { g_idle_add(OnWorkerEnded, this); });
  m_progressTimer = g_timeout_add(kProgressMilliseconds, OnProgressTick, this);
}

void Dialog::Finished() {
  g_source_remove(m_progressTimer);
  m_progressTimer = 0;
  const cli::Report& report = m_run->Result();
  ShowOutcomeBox(m_window.Window(), report.outcome, report.message);
  m_run.reset();
  m_busy.Leave();
}

}  // namespace

bool OpenDisplay(int* argc, char*** argv) {
  // The locale and the language were chosen at start: GTK is not to choose them again.
  gtk_disable_setlocale();
  // One name for the window's class, its application id and the menu entry's desktop id, by which
  // a desktop ties the window to its launcher.
  g_set_prgname(TAVI_DIALOG_ID);
  if (gtk_init_check(argc, argv) == FALSE) return false;
  // After the start-up, which gives the class the name's first letter in capitals.
  gdk_set_program_class(TAVI_DIALOG_ID);
  return true;
}

int RunDialog(platform::linux_os::LinuxPlatform& os) {
  pe::DialogTemplate dialogTemplate;
  const pe::Bytes data =
      pe::FindInResFile(CompiledResources(), pe::kResourceDialog, IDD_TAVI_MARLO_DIALOG);
  if (!pe::DecodeDialogTemplate(data, dialogTemplate)) return 1;
  const DialogFont font = FontOfTemplate(dialogTemplate, ScreenDotsPerInch());
  Layout layout;
  if (!LayoutOfTemplate(dialogTemplate, MeasureBaseUnits(font), layout)) return 1;
  WordLayout(layout);
  StyleDialogs(font);
  Dialog dialog(os, std::move(layout));
  dialog.Show();
  gtk_main();
  return 0;
}

}  // namespace desktop
