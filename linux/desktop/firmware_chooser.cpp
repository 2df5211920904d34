/*
 * Runs a modal, local-only file chooser for the firmware image over the given window, starting in
 * the process's current folder, with one filter per entry of the firmware filter string and the
 * first of them selected. An accepted, non-empty file name replaces the path entry's text;
 * cancelling leaves the text as it was. The chooser is destroyed once gtk_dialog_run returns,
 * whatever the answer.
 */
#include "linux/desktop/firmware_chooser.h"

#include "app/firmware_choice.h"
#include "framework/file_filter.h"
#include "linux/desktop/gobject_owners.h"
#include "linux/language/language.h"
#include "platform/linux/utf8.h"

namespace desktop {
namespace {

using cli::Tr;
using platform::linux_os::Utf8FromWide;

}  // namespace

void ChooseFirmware(GtkWindow* parent, GtkEntry* path) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(Tr("打开"), parent, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                   Tr("取消(_C)"), GTK_RESPONSE_CANCEL,
                                                   Tr("打开(_O)"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  const GText folder(g_get_current_dir());
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.get());
  bool first = true;
  for (const framework::FileFilterEntry& entry : framework::ParseFileFilter(app::kFirmwareFilter)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    // Names and patterns arrive as wide strings and are turned into UTF-8 for GTK.
    gtk_file_filter_set_name(filter, Utf8FromWide(entry.name.c_str()).c_str());
    for (const std::wstring& pattern : framework::PatternsOf(entry)) {
      gtk_file_filter_add_pattern(filter, Utf8FromWide(pattern.c_str()).c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    if (first) gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), filter);
    first = false;
  }
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    const GText name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)));
    if (name != nullptr && name.get()[0] != '\0') gtk_entry_set_text(path, name.get());
  }
  gtk_widget_destroy(chooser);
}

}  // namespace desktop
