#include "linux/desktop/message_box.h"

#include "linux/language/language.h"

namespace desktop {
namespace {

// The Windows program's title is its exe's name: the terminal program's, whatever this one's is.
constexpr char kAppTitle[] = TAVI_TERMINAL_PROGRAM;

struct Box {
  GtkMessageType type;
  const char* icon;
};

Box BoxOf(transfer::Outcome outcome) {
  if (outcome == transfer::Outcome::kFileError) return {GTK_MESSAGE_ERROR, "dialog-error"};
  return {GTK_MESSAGE_WARNING, "dialog-warning"};
}

}  // namespace

void ShowOutcomeBox(GtkWindow* parent, transfer::Outcome outcome, const std::string& text) {
  const Box kind = BoxOf(outcome);
  GtkWidget* box = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      kind.type, GTK_BUTTONS_NONE, "%s", text.c_str());
  // GTK 3 no longer draws the message type's icon by itself.
  GtkWidget* icon = gtk_image_new_from_icon_name(kind.icon, GTK_ICON_SIZE_DIALOG);
  gtk_widget_show(icon);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  // The dialog's own confirm button's text.
  gtk_dialog_add_button(GTK_DIALOG(box), cli::Tr("确定"), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(box), kAppTitle);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

}  // namespace desktop
