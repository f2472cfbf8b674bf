// The desktop toolkit's boxes, forms, file choosers and progress windows: GTK dialogs run in
// their own nested loops, and a progress window of our own.
#include <algorithm>

#include "desktop_toolkit.h"

namespace ui::gtk {
namespace {

// Keeps a dialog that would be larger than its monitor's work area within it, centred there:
// GTK's file chooser opens at a size of its own, larger than a small screen.
void FitWorkArea(GtkWidget* dialog, gpointer) {
  // Runs when the dialog is mapped; the monitor under its window is used, or the primary one when
  // there is no window yet.
  GdkDisplay* display = gtk_widget_get_display(dialog);
  GdkWindow* window = gtk_widget_get_window(dialog);
  GdkMonitor* monitor = window ? gdk_display_get_monitor_at_window(display, window) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
  // Room for the window manager's frame around it.
  const int most_width = area.width * 9 / 10;
  const int most_height = area.height * 9 / 10;
  // For a 1366x768 work area the limits are 1229x691: a 1000x800 dialog becomes 1000x691 and is
  // placed 183 across and 38 down from the area's corner.
  if (width <= most_width && height <= most_height) return;
  width = std::min(width, most_width);
  height = std::min(height, most_height);
  gtk_window_resize(GTK_WINDOW(dialog), width, height);
  gtk_window_move(GTK_WINDOW(dialog), area.x + (area.width - width) / 2,
                  area.y + (area.height - height) / 2);
}

}  // namespace

int DesktopToolkit::DoMessageBox(const MessageBoxRequest& request) {
  // An error icon wins over a warning, a warning over a Yes/No question; anything else is
  // informational.
  const GtkMessageType type = request.icon == MessageIcon::kError         ? GTK_MESSAGE_ERROR
                              : request.icon == MessageIcon::kWarning     ? GTK_MESSAGE_WARNING
                              : request.buttons == MessageButtons::kYesNo ? GTK_MESSAGE_QUESTION
                                                                          : GTK_MESSAGE_INFO;
  GtkWidget* box = gtk_message_dialog_new(
      OwnerGtkWindow(request.owner), GTK_DIALOG_MODAL, type,
      request.buttons == MessageButtons::kYesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s",
      request.text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), request.caption.c_str());
  int response = GTK_RESPONSE_NONE;
  {
    // The dialog's own loop runs within the scope of this guard, which ends before the dialog is
    // destroyed.
    const Nested nested(*this);
    response = gtk_dialog_run(GTK_DIALOG(box));
  }
  gtk_widget_destroy(box);
  // Escape and the close box answer No, never Yes.
  if (request.buttons == MessageButtons::kOk) return kIdOk;
  // Only an explicit Yes answers Yes; every other response, including GTK_RESPONSE_NONE, answers
  // No.
  return response == GTK_RESPONSE_YES ? kIdYes : kIdNo;
}

// Shows one labelled entry per field and runs the dialog again after each OK the check refuses;
// the texts come back only after an accepted OK, and nullopt after Cancel or close.
std::optional<std::vector<std::string>> DesktopToolkit::DoForm(const FormRequest& request) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      request.caption.c_str(), OwnerGtkWindow(request.owner), GTK_DIALOG_MODAL, "_Cancel",
      GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
  std::vector<GtkWidget*> entries;
  std::vector<GtkWidget*> refusals;  // the message beside each field
  for (std::size_t i = 0; i < request.fields.size(); ++i) {
    const FormField& field = request.fields[i];
    GtkWidget* label = gtk_label_new(field.label.c_str());
    gtk_widget_set_halign(label, GTK_ALIGN_END);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), field.text.c_str());
    // Entries are right-aligned, and Enter in any of them presses the default OK.
    gtk_entry_set_alignment(GTK_ENTRY(entry), 1.0f);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    GtkWidget* unit = gtk_label_new(field.unit.c_str());
    gtk_widget_set_halign(unit, GTK_ALIGN_START);
    const int row = static_cast<int>(i);
    gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), entry, 1, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), unit, 2, row, 1, 1);
    // Column three holds the refusal message for its row, empty until the check refuses that
    // field.
    GtkWidget* refusal = gtk_label_new("");
    gtk_widget_set_halign(refusal, GTK_ALIGN_START);
    gtk_widget_set_name(refusal, "refusal");
    gtk_grid_attach(GTK_GRID(grid), refusal, 3, row, 1, 1);
    entries.push_back(entry);
    refusals.push_back(refusal);
  }
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);
  gtk_widget_show_all(grid);
  std::optional<std::vector<std::string>> texts;
  for (;;) {
    int response = GTK_RESPONSE_NONE;
    {
      const Nested nested(*this);
      response = gtk_dialog_run(GTK_DIALOG(dialog));
    }
    // Cancel, Escape and the close box all leave the result empty.
    if (response != GTK_RESPONSE_OK) break;
    std::vector<std::string> typed;
    for (GtkWidget* entry : entries) typed.push_back(gtk_entry_get_text(GTK_ENTRY(entry)));
    // Without a check, whatever was typed is accepted.
    const std::optional<FormRefusal> refused = request.check ? request.check(typed) : std::nullopt;
    // Older messages are cleared, so only the latest refusal shows.
    for (GtkWidget* refusal : refusals) gtk_label_set_text(GTK_LABEL(refusal), "");
    // With no fields there is nowhere to show a refusal, so a refused empty form closes with no
    // result.
    if (!refused || entries.empty()) {
      if (!refused) texts = std::move(typed);
      break;
    }
    // The form stays open, the message in red beside the field, the field focused.
    const std::size_t field =
        std::min<std::size_t>(std::max(refused->field, 0), entries.size() - 1);
    // The message is escaped, so '<' or '&' in it shows as text instead of breaking the markup.
    gchar* markup =
        g_markup_printf_escaped("<span foreground=\"#b00000\">%s</span>", refused->message.c_str());
    gtk_label_set_markup(GTK_LABEL(refusals[field]), markup);
    g_free(markup);
    gtk_widget_grab_focus(entries[field]);
  }
  gtk_widget_destroy(dialog);
  return texts;
}

// Pops up a menu at the pointer, runs a private loop until it closes, and returns the chosen
// item's index, or -1 when none was chosen.
int DesktopToolkit::DoMenu(const MenuRequest& request) {
  GtkWidget* menu = gtk_menu_new();
  struct Run {
    int chosen = -1;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  } run;
  for (std::size_t i = 0; i < request.items.size(); ++i) {
    GtkWidget* item = gtk_menu_item_new_with_label(request.items[i].c_str());
    // Each item carries its own index, so one handler serves them all.
    g_object_set_data(G_OBJECT(item), "index", GINT_TO_POINTER(static_cast<int>(i)));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer data) {
                       static_cast<Run*>(data)->chosen =
                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "index"));
                     }),
                     &run);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  // The menu closes after its item's activation: the loop ends then.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer data) {
                     // The quit waits for an idle callback, so an item's activate handler can
                     // store its index before the loop ends; the extra reference keeps the loop
                     // alive until that callback runs.
                     g_idle_add(
                         [](gpointer loop) {
                           g_main_loop_quit(static_cast<GMainLoop*>(loop));
                           g_main_loop_unref(static_cast<GMainLoop*>(loop));
                           return G_SOURCE_REMOVE;
                         },
                         g_main_loop_ref(static_cast<GMainLoop*>(data)));
                   }),
                   run.loop);
  if (GtkWindow* owner = OwnerGtkWindow(request.owner)) {
    gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(owner), nullptr);
  }
  gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  // A menu that failed to show never closes, so the loop runs only when it is visible; otherwise
  // it would never end.
  if (gtk_widget_get_visible(menu)) {
    const Nested nested(*this);
    g_main_loop_run(run.loop);
  }
  // Drops this function's reference; the idle callback releases the one it holds.
  g_main_loop_unref(run.loop);
  gtk_widget_destroy(menu);
  return run.chosen;
}

std::optional<FileChoice> DesktopToolkit::DoFileChooser(const FileChooserRequest& request) {
  const bool save = request.mode == ChooserMode::kSave;
  // An empty title takes "Save As" or "Open" by mode.
  const char* title = !request.title.empty() ? request.title.c_str() : save ? "Save As" : "Open";
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      title, OwnerGtkWindow(request.owner),
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  g_signal_connect(chooser, "map", G_CALLBACK(FitWorkArea), nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(fc, request.mode == ChooserMode::kOpenSeveral);
  // Local files only, so every choice has a file name to return.
  gtk_file_chooser_set_local_only(fc, TRUE);
  // The layer's own rules decide what a filter shows.
  std::vector<GtkFileFilter*> filters;
  for (const FileFilter& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.description.c_str());
    // GTK asks this layer's FileFilter about each display name; the request outlives the dialog,
    // so the pointer stays valid while GTK uses it.
    gtk_file_filter_add_custom(
        filter, GTK_FILE_FILTER_DISPLAY_NAME,
        [](const GtkFileFilterInfo* info, gpointer data) -> gboolean {
          return info->display_name &&
                 static_cast<const FileFilter*>(data)->Matches(info->display_name);
        },
        const_cast<FileFilter*>(&f), nullptr);
    gtk_file_chooser_add_filter(fc, filter);
    filters.push_back(filter);
  }
  // filter_index counts from 1; 0 or a number past the last filter leaves GTK's own choice.
  if (request.filter_index >= 1 && request.filter_index <= static_cast<int>(filters.size())) {
    gtk_file_chooser_set_filter(fc, filters[request.filter_index - 1]);
  }
  if (!request.initial_folder.empty()) {
    gtk_file_chooser_set_current_folder(fc, request.initial_folder.c_str());
  }
  if (!request.initial_name.empty()) {
    if (save) {
      gtk_file_chooser_set_current_name(fc, request.initial_name.c_str());
    } else if (!request.initial_folder.empty()) {
      // When opening, the initial name is selected inside the initial folder, and only when both
      // are given.
      gtk_file_chooser_select_filename(
          fc, (request.initial_folder + "/" + request.initial_name).c_str());
    }
  }
  int response = GTK_RESPONSE_NONE;
  {
    const Nested nested(*this);
    response = gtk_dialog_run(GTK_DIALOG(chooser));
  }
  std::optional<FileChoice> choice;
  if (response == GTK_RESPONSE_ACCEPT) {
    choice.emplace();
    // GTK hands over the list and its strings; each string is copied and freed, then the list.
    GSList* names = gtk_file_chooser_get_filenames(fc);
    for (GSList* n = names; n; n = n->next) {
      choice->paths.emplace_back(static_cast<char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
    GtkFileFilter* chosen = gtk_file_chooser_get_filter(fc);
    // The requested index stands when the chosen filter is not one of ours; otherwise the chosen
    // one's 1-based position replaces it.
    choice->filter_index = request.filter_index;
    for (std::size_t i = 0; i < filters.size(); ++i) {
      if (filters[i] == chosen) choice->filter_index = static_cast<int>(i) + 1;
    }
  }
  gtk_widget_destroy(chooser);
  return choice;
}

// ---- Progress windows ----

WindowHandle DesktopToolkit::OpenProgress(WindowHandle owner, std::string_view title) {
  // Builds a top-level window with step and status lines, a bar, a scrolling report log, a final
  // line and Cancel; the work runs elsewhere and drives it through the setters below, polling
  // CancelRequested.
  Win* win = static_cast<Win*>(
      Add({WindowKind::kTopLevel, owner, std::string(title), {0, 0, 420, 300}, true}, nullptr,
          Role::kProgress));
  MakeTopLevel(*win);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  win->step = gtk_label_new("");
  win->status = gtk_label_new("");
  win->bar = gtk_progress_bar_new();
  win->final_text = gtk_label_new("");
  for (GtkWidget* label : {win->step, win->status, win->final_text}) {
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  }
  win->reports = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(win->reports), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(win->reports), GTK_WRAP_WORD);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroller), win->reports);
  gtk_widget_set_vexpand(scroller, TRUE);
  GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancel");
  gtk_widget_set_halign(cancel, GTK_ALIGN_END);
  const WindowHandle handle = win->self;
  struct CancelTarget {
    DesktopToolkit* toolkit;
    WindowHandle window;
  };
  g_signal_connect_data(
      cancel, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
        auto* c = static_cast<CancelTarget*>(data);
        // The window is looked up by handle on each click, so a click after it is gone does
        // nothing; the flag is only read, never cleared here.
        if (Win* w = c->toolkit->Find(c->window, Role::kProgress)) w->cancel = true;
      }),
      new CancelTarget{this, handle},
      [](gpointer data, GClosure*) { delete static_cast<CancelTarget*>(data); },
      static_cast<GConnectFlags>(0));
  for (GtkWidget* w : {win->step, win->status, win->bar})
    gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), scroller, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), win->final_text, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), cancel, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(win->top), box);
  gtk_widget_show_all(win->top);
  SetActive(handle);
  return handle;
}

void DesktopToolkit::SetStep(WindowHandle w, std::string_view text) {
  if (Win* win = Find(w, Role::kProgress)) {
    gtk_label_set_text(GTK_LABEL(win->step), std::string(text).c_str());
  }
}

void DesktopToolkit::SetStatus(WindowHandle w, std::string_view text) {
  if (Win* win = Find(w, Role::kProgress)) {
    gtk_label_set_text(GTK_LABEL(win->status), std::string(text).c_str());
  }
}

void DesktopToolkit::SetProgress(WindowHandle w, long done, long total) {
  Win* win = Find(w, Role::kProgress);
  if (!win) return;
  // 30 of 120 gives 0.25, 150 of 120 is clamped to 1.0, and a total of zero or less shows an empty
  // bar.
  const double fraction =
      total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                : 0.0;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(win->bar), fraction);
}

void DesktopToolkit::AddReport(WindowHandle w, std::string_view text) {
  Win* win = Find(w, Role::kProgress);
  if (!win) return;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(win->reports));
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(buffer, &end);
  // Each report becomes its own line at the end of the log.
  const std::string line = std::string(text) + "\n";
  gtk_text_buffer_insert(buffer, &end, line.c_str(), static_cast<gint>(line.size()));
}

void DesktopToolkit::SetFinalText(WindowHandle w, std::string_view text) {
  if (Win* win = Find(w, Role::kProgress)) {
    gtk_label_set_text(GTK_LABEL(win->final_text), std::string(text).c_str());
  }
}

bool DesktopToolkit::CancelRequested(WindowHandle w) const {
  const Win* win = Find(w, Role::kProgress);
  // An unknown handle never reads as cancelled.
  return win && win->cancel;
}

}  // namespace ui::gtk
