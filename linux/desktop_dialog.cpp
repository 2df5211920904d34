/*
 * Shows the firmware upgrade dialog on a GTK desktop, built from the dialog template compiled into
 * the program. RunDialog decodes the template, takes its font at the screen's resolution, measures
 * that font's base units, converts the template into a pixel Layout and hands it to Dialog, which
 * builds the window and wires buttons by template id: OK starts an UpgradeRun on the path entry's
 * text, Cancel ends the main loop, Browse opens a file chooser. During a run SetBusy disables the
 * controls, a timer polls progress into the title and a status line, and the run's end is posted
 * back through the main loop to Finished, which shows the outcome box and re-enables the dialog.
 * OpenDisplay must succeed before RunDialog, since measuring and building use the default display.
 */
#include "linux/desktop_dialog.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/firmware_choice.h"
#include "framework/file_filter.h"
#include "linux/desktop_upgrade.h"
#include "linux/dialog_layout.h"
#include "linux/runner.h"
#include "formats/resource_file.h"
#include "linux/compiled_resources.h"
#include "platform/linux/utf8.h"
#include "res/resource.h"

namespace desktop {
namespace {

using platform::linux_os::Utf8FromWide;

// The system's command identifiers of a dialog's confirm and cancel buttons.
constexpr std::uint32_t kIdOk = 1;
constexpr std::uint32_t kIdCancel = 2;
// Both cases of the alphabet, 52 letters, measured together so that MeasureBaseUnits can average
// them.
constexpr char kAverageWidthSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The progress timer's period: the title and status line change at most ten times a second.
constexpr int kProgressMilliseconds = 100;
constexpr char kOpenTitle[] = "打开";
constexpr char kOpenButton[] = "打开(_O)";
constexpr char kCancelButton[] = "取消(_C)";
constexpr char kOkButton[] = "确定";
// The Windows program's title is its exe's name: the terminal program's, whatever this one's is.
constexpr char kAppTitle[] = TAVI_TERMINAL_PROGRAM;

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectOwner = std::unique_ptr<T, GObjectRelease>;

struct GFreeRelease {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFreeRelease>;

// Owners for the Pango font description and metrics, which are released by their own calls rather
// than by g_object_unref.
struct FontRelease {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
struct MetricsRelease {
  void operator()(PangoFontMetrics* metrics) const { pango_font_metrics_unref(metrics); }
};

// The average character width and the height of the font, as Windows takes them for a dialog.
BaseUnits MeasureBaseUnits(const DialogFont& dialogFont) {
  GObjectOwner<PangoContext> context(gdk_pango_context_get());
  std::unique_ptr<PangoFontDescription, FontRelease> font(pango_font_description_new());
  pango_font_description_set_family(font.get(), dialogFont.face.c_str());
  // The dialog font's size is already in pixels, so it is set as an absolute size in Pango units.
  pango_font_description_set_absolute_size(font.get(), dialogFont.pixels * PANGO_SCALE);
  GObjectOwner<PangoLayout> layout(pango_layout_new(context.get()));
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), kAverageWidthSample, -1);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout.get(), &width, &height);
  std::unique_ptr<PangoFontMetrics, MetricsRelease> metrics(
      pango_context_get_metrics(context.get(), font.get(), nullptr));
  BaseUnits base;
  // The sample's width over 26, plus one, halved: its width over 52 rounded to nearest. Example:
  // 325 pixels gives 12, then 13 / 2 = 6 (6.25 rounded down); 338 pixels gives 13, then 14 / 2 = 7
  // (6.5 rounded up).
  base.x = (width / 26 + 1) / 2;
  // The height is ascent plus descent, each rounded to pixels on its own, not the sample's line
  // height.
  base.y = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics.get())) +
           PANGO_PIXELS(pango_font_metrics_get_descent(metrics.get()));
  return base;
}

double ScreenDotsPerInch() {
  const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  // A screen with no resolution set reports a value not above zero; the dialog then takes 96 dots
  // per inch.
  return resolution > 0 ? resolution : 96.0;
}

// The box for each outcome: the command's messages warn, as on Windows; a file error is the
// error box that the Windows framework shows for it.
struct Box {
  GtkMessageType type;
  const char* icon;
};

// Only a file error gets the error box; every other outcome gets a warning box.
Box BoxOf(transfer::Outcome outcome) {
  if (outcome == transfer::Outcome::kFileError) return {GTK_MESSAGE_ERROR, "dialog-error"};
  return {GTK_MESSAGE_WARNING, "dialog-warning"};
}

// Holds the window and its controls, the busy state during a send and the run itself; every signal
// and timer carries its address, so it must stay in place until the main loop has ended.
class Dialog {
 public:
  Dialog(bool verbose, Layout layout, const DialogFont& font);
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  void Show();

 private:
  GtkWidget* Build(const Control& control);
  void Confirm();
  void Browse();
  void Quit();
  void SetBusy(bool busy);
  void ShowProgress();
  void ShowStatusLine();
  void Finished();
  void Tell(transfer::Outcome outcome, const std::string& text);

  // These static callbacks turn GTK's C signals back into member calls through the Dialog pointer
  // passed as user data.
  static void OnConfirm(GtkButton* /*button*/, gpointer self) {
    static_cast<Dialog*>(self)->Confirm();
  }
  static void OnBrowse(GtkButton* /*button*/, gpointer self) {
    static_cast<Dialog*>(self)->Browse();
  }
  static void OnExit(GtkButton* /*button*/, gpointer self) { static_cast<Dialog*>(self)->Quit(); }
  // Returning TRUE keeps GTK from destroying the window; a close only ends the main loop when no
  // run is busy, so the widgets stay for the destructor.
  static gboolean OnDelete(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer self) {
    auto* dialog = static_cast<Dialog*>(self);
    if (!dialog->m_busy) dialog->Quit();
    return TRUE;
  }
  static gboolean OnKey(GtkWidget* /*window*/, GdkEventKey* event, gpointer self) {
    auto* dialog = static_cast<Dialog*>(self);
    // Keys other than Escape go on to the focused widget; Escape acts as Cancel unless a run is
    // busy.
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    if (!dialog->m_busy) dialog->Quit();
    return TRUE;
  }
  static gboolean OnProgressTick(gpointer self) {
    static_cast<Dialog*>(self)->ShowProgress();
    // The timer keeps ticking until Finished removes it.
    return G_SOURCE_CONTINUE;
  }
  static gboolean OnWorkerEnded(gpointer self) {
    static_cast<Dialog*>(self)->Finished();
    // Each posting runs Finished once and is then removed.
    return G_SOURCE_REMOVE;
  }

  bool m_verbose;
  Layout m_layout;
  std::string m_appTitle;
  GtkWidget* m_window = nullptr;
  GtkWidget* m_content = nullptr;
  GtkWidget* m_path = nullptr;
  GtkWidget* m_firstTabStop = nullptr;
  // The status label exists only while busy and is null otherwise.
  GtkWidget* m_status = nullptr;
  // The widget focused when the send began, given the focus again when it ends.
  GtkWidget* m_focusBeforeSend = nullptr;
  // True from Confirm until Finished; while set, OK, close and Escape do nothing.
  bool m_busy = false;
  // The timer's source id, 0 when none runs.
  guint m_progressTimer = 0;
  // The upgrade in progress, null between runs.
  std::unique_ptr<UpgradeRun> m_run;
};

// Sets the template's face and pixel size on the dialog and every widget in it, and takes away
// minimum sizes and vertical padding from buttons and entries.
std::string DialogCss(const DialogFont& font) {
  // The template's sizes are the controls' sizes: no theme minimum may outgrow them.
  return "window.tavi-dialog, window.tavi-dialog * { font-family: \"" + font.face +
         "\"; font-size: " + std::to_string(font.pixels) +
         "px; }\n"
         "window.tavi-dialog button, window.tavi-dialog entry { min-height: 0; min-width: 0; "
         "padding-top: 0; padding-bottom: 0; }\n";
}

Dialog::Dialog(bool verbose, Layout layout, const DialogFont& font)
    : m_verbose(verbose), m_layout(std::move(layout)), m_appTitle(kAppTitle) {
  GObjectOwner<GtkCssProvider> css(gtk_css_provider_new());
  // A parse error in the CSS is not reported, since no error is asked for.
  gtk_css_provider_load_from_data(css.get(), DialogCss(font).c_str(), -1, nullptr);
  // The screen keeps its own reference to the provider, so dropping css when the constructor ends
  // leaves the style in force for every window of the class.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The class must match DialogCss's selectors, or the font and size rules reach no widget.
  gtk_style_context_add_class(gtk_widget_get_style_context(m_window), "tavi-dialog");
  gtk_window_set_title(GTK_WINDOW(m_window), m_layout.caption.c_str());
  gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(m_window), GDK_WINDOW_TYPE_HINT_DIALOG);

  const pe::Bytes png = pe::PngOfIconGroup(CompiledResources(), IDR_MAINFRAME);
  GObjectOwner<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  // The loader is closed on every path, since GdkPixbuf warns about a loader finalized unclosed;
  // only a clean load sets the icon.
  if (!png.empty() && gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    gtk_window_set_icon(GTK_WINDOW(m_window), gdk_pixbuf_loader_get_pixbuf(loader.get()));
  } else {
    gdk_pixbuf_loader_close(loader.get(), nullptr);
  }

  m_content = gtk_fixed_new();
  gtk_widget_set_size_request(m_content, m_layout.width, m_layout.height);
  gtk_container_add(GTK_CONTAINER(m_window), m_content);
  GList* focusChain = nullptr;
  for (const Control& control : m_layout.controls) {
    GtkWidget* widget = Build(control);
    gtk_widget_set_size_request(widget, control.width, control.height);
    gtk_fixed_put(GTK_FIXED(m_content), widget, control.x, control.y);
    if (control.tabStop) focusChain = g_list_append(focusChain, widget);
    if (control.tabStop && m_firstTabStop == nullptr) m_firstTabStop = widget;
  }
  // The template's order is the tab order, whatever the places.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(m_content), focusChain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(focusChain);

  // Both handlers carry this, so the Dialog must stay at one address while the window lives.
  g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);
}

Dialog::~Dialog() {
  // The run is dropped and the timer removed before the window goes, so no tick reaches
  // ShowProgress on a dying Dialog; destroying the window frees all its widgets.
  m_run.reset();
  if (m_progressTimer != 0) g_source_remove(m_progressTimer);
  if (m_window != nullptr) gtk_widget_destroy(m_window);
}

GtkWidget* Dialog::Build(const Control& control) {
  GtkWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kDefaultButton:
    case ControlKind::kPushButton:
      widget = gtk_button_new_with_label(control.text.c_str());
      if (control.kind == ControlKind::kDefaultButton) {
        gtk_widget_set_can_default(widget, TRUE);
        // The default button is what Enter in the path entry triggers, through activates-default.
        gtk_window_set_default(GTK_WINDOW(m_window), widget);
      }
      // Only OK, Cancel and Browse get handlers; any other button does nothing when clicked.
      if (control.id == kIdOk) g_signal_connect(widget, "clicked", G_CALLBACK(OnConfirm), this);
      if (control.id == kIdCancel) g_signal_connect(widget, "clicked", G_CALLBACK(OnExit), this);
      if (control.id == IDC_BROWSE) g_signal_connect(widget, "clicked", G_CALLBACK(OnBrowse), this);
      break;
    case ControlKind::kEdit:
      widget = gtk_entry_new();
      gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
      gtk_entry_set_text(GTK_ENTRY(widget), control.text.c_str());
      gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
      if (control.id == IDC_PATH) {
        m_path = widget;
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
  gtk_widget_set_name(widget, std::to_string(control.id).c_str());
  return widget;
}

void Dialog::Show() {
  // Centred on the primary monitor's work area, as a dialog without a parent is on Windows.
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  // Children are shown and the size read before the move, so the window is placed before it
  // appears. Example: a work area at 0,0 of 1920 by 1040 and a 400 by 200 window give 760, 420.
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

// Ending the main loop makes RunDialog return, which destroys the Dialog.
void Dialog::Quit() { gtk_main_quit(); }

void Dialog::SetBusy(bool busy) {
  m_busy = busy;
  // The focus is taken before the controls go insensitive, since that moves it away.
  if (busy) m_focusBeforeSend = gtk_window_get_focus(GTK_WINDOW(m_window));
  // The whole container goes insensitive, so every control is blocked during the send, and the
  // close button is hidden.
  gtk_widget_set_sensitive(m_content, busy ? FALSE : TRUE);
  gtk_window_set_deletable(GTK_WINDOW(m_window), busy ? FALSE : TRUE);
  if (busy) ShowStatusLine();
  if (!busy && m_status != nullptr) {
    gtk_widget_destroy(m_status);
    m_status = nullptr;
  }
  if (!busy) {
    // Restores the caption that ShowProgress overwrote with figures.
    gtk_window_set_title(GTK_WINDOW(m_window), m_layout.caption.c_str());
    if (m_focusBeforeSend != nullptr) gtk_widget_grab_focus(m_focusBeforeSend);
  }
}

// The send's status line lives only during the send, in the free band under the version text,
// so that no control moves.
void Dialog::ShowStatusLine() {
  // The label goes just below the version text, at its width and height; a template without that
  // control gets no status line, and m_status stays null.
  for (const Control& control : m_layout.controls) {
    if (control.id != IDC_VERSION_TEXT) continue;
    m_status = gtk_label_new("");
    gtk_widget_set_name(m_status, "status");
    gtk_widget_set_size_request(m_status, control.width, control.height);
    gtk_fixed_put(GTK_FIXED(m_content), m_status, control.x, control.y + control.height);
    gtk_widget_show(m_status);
  }
}

void Dialog::Confirm() {
  // A second OK during a run, by click or by Enter in the entry, is ignored.
  if (m_busy) return;
  // The whole text as typed: blanks are part of a name.
  const std::string path = gtk_entry_get_text(GTK_ENTRY(m_path));
  SetBusy(true);
  // The run's end callback only posts OnWorkerEnded with g_idle_add, so Finished runs on the main
  // loop, where GTK may be called.
  m_run =
      std::make_unique<UpgradeRun>(path, m_verbose, [this] { g_idle_add(OnWorkerEnded, this); });
  m_progressTimer = g_timeout_add(kProgressMilliseconds, OnProgressTick, this);
}

void Dialog::ShowProgress() {
  const unsigned long long total = m_run->Total();
  // Nothing shows until the run knows its total, which also keeps the division from zero.
  if (total == 0) return;
  const unsigned long long sent = m_run->Sent();
  // Example: 3 MiB sent of 12 MiB gives 25 percent, shown with 3.0 / 12.0 MiB.
  const unsigned percent = static_cast<unsigned>(sent * 100 / total);
  constexpr double kMiB = 1024.0 * 1024.0;
  char figures[96];
  std::snprintf(figures, sizeof figures, "正在发送 %u%%（%.1f / %.1f MiB）", percent,
                static_cast<double>(sent) / kMiB, static_cast<double>(total) / kMiB);
  // The title is restored by SetBusy(false).
  gtk_window_set_title(GTK_WINDOW(m_window), (m_layout.caption + " — " + figures).c_str());
  if (m_status != nullptr) gtk_label_set_text(GTK_LABEL(m_status), figures);
}

void Dialog::Finished() {
  // The timer stops before the run is dropped, so no tick reads a null run.
  g_source_remove(m_progressTimer);
  m_progressTimer = 0;
  const runner::Report& report = m_run->Result();
  // The outcome box runs its own modal loop while the dialog is still busy, so the main window
  // stays blocked until the box is confirmed.
  Tell(report.outcome, report.message);
  m_run.reset();
  // Only after the box is closed do the controls come back and the focus return.
  SetBusy(false);
}

void Dialog::Tell(transfer::Outcome outcome, const std::string& text) {
  const Box kind = BoxOf(outcome);
  GtkWidget* box = gtk_message_dialog_new(
      GTK_WINDOW(m_window),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), kind.type,
      GTK_BUTTONS_NONE, "%s", text.c_str());
  // GTK 3 no longer draws the message type's icon by itself.
  GtkWidget* icon = gtk_image_new_from_icon_name(kind.icon, GTK_ICON_SIZE_DIALOG);
  gtk_widget_show(icon);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_dialog_add_button(GTK_DIALOG(box), kOkButton, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(box), m_appTitle.c_str());
  // gtk_dialog_run blocks in a nested main loop until the box is answered; the box is then
  // destroyed.
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

void Dialog::Browse() {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      kOpenTitle, GTK_WINDOW(m_window), GTK_FILE_CHOOSER_ACTION_OPEN, kCancelButton,
      GTK_RESPONSE_CANCEL, kOpenButton, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  const GText folder(g_get_current_dir());
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.get());
  bool first = true;
  for (const framework::FileFilterEntry& entry : framework::ParseFileFilter(app::kFirmwareFilter)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, Utf8FromWide(entry.name.c_str()).c_str());
    // A pattern field may hold several patterns, separated by semicolons.
    const std::string patterns = Utf8FromWide(entry.pattern.c_str());
    // Example: a field "*.a;*.b" gives "*.a" and then "*.b"; the last piece ends at npos, and
    // substr takes the rest of the string.
    std::string::size_type start = 0;
    for (;;) {
      const auto end = patterns.find(';', start);
      gtk_file_filter_add_pattern(filter, patterns.substr(start, end - start).c_str());
      if (end == std::string::npos) break;
      start = end + 1;
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    if (first) gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), filter);
    first = false;
  }
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    const GText name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)));
    // An accepted, non-empty file name replaces the path; cancelling leaves it as it was.
    if (name != nullptr && name.get()[0] != '\0') gtk_entry_set_text(GTK_ENTRY(m_path), name.get());
  }
  gtk_widget_destroy(chooser);
}

}  // namespace

// True when GTK could open a display; gtk_init_check also removes GTK's own options from argc and
// argv.
bool OpenDisplay(int* argc, char*** argv) { return gtk_init_check(argc, argv) != FALSE; }

int RunDialog(bool verbose) {
  pe::DialogTemplate dialogTemplate;
  const pe::Bytes data =
      pe::FindInResFile(CompiledResources(), pe::kResourceDialog, IDD_TAVI_MARLO_DIALOG);
  // 1 when the template is missing or cannot be decoded, or holds a control with no counterpart in
  // the layout; 0 once the main loop has ended.
  if (!pe::DecodeDialogTemplate(data, dialogTemplate)) return 1;
  // The one DialogFont sets both the base units and the CSS, so the measured units match the font
  // the controls are drawn in.
  const DialogFont font = FontOfTemplate(dialogTemplate, ScreenDotsPerInch());
  Layout layout;
  if (!LayoutOfTemplate(dialogTemplate, MeasureBaseUnits(font), layout)) return 1;
  Dialog dialog(verbose, std::move(layout), font);
  dialog.Show();
  // gtk_main returns only after Quit; the Dialog is then destroyed on leaving the scope.
  gtk_main();
  return 0;
}

}  // namespace desktop
