// The desktop under a decimal-comma locale (the test runs with LC_ALL=de_DE.UTF-8): once the
// display is open, numbers still use '.', in our code, in the C library and in the Stage
// Limits form, which shows and reads its limits as the user types them.
#include <gtk/gtk.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "com/runtime.h"
#include "shell/commands/stage_limits_dialog.h"
#include "tessaronlib/type_library.h"
#include "ui_gtk_testing/desktop_test_util.h"

namespace tessaron {
namespace {

using ui::gtk::testing::DesktopTest;
using ui::gtk::testing::WaitUntil;

class DesktopStartTest : public DesktopTest {};

TEST_F(DesktopStartTest, NumbersKeepTheirPointAfterTheDisplayOpened) {
  // GTK took the locale of the environment, but not for numbers.
  EXPECT_NE(std::string(std::setlocale(LC_MESSAGES, nullptr)).find("de_DE"), std::string::npos);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", 101.25);
  EXPECT_STREQ(text, "101.250");
  EXPECT_EQ(std::strtod("102.5", nullptr), 102.5);
}

// The shown GTK dialog titled `title`; null when none shows.
GtkDialog* DialogTitled(const std::string& title) {
  GtkDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
        title == gtk_window_get_title(GTK_WINDOW(w->data))) {
      found = GTK_DIALOG(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

// The text entries of `widget` and its descendants, from the top row of their grid down.
void Entries(GtkWidget* widget, std::vector<GtkEntry*>& out) {
  if (GTK_IS_ENTRY(widget)) {
    gint row = 0;
    gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(widget)), widget, "top-attach",
                            &row, nullptr);
    out.insert(out.begin() + std::min<std::size_t>(static_cast<std::size_t>(row), out.size()),
               GTK_ENTRY(widget));
  }
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c; c = c->next) Entries(GTK_WIDGET(c->data), out);
    g_list_free(children);
  }
}

TEST_F(DesktopStartTest, TheStageLimitsFormShowsAndReadsDecimalPoints) {
  const auto flow_data = CreateComObject<IFlowData>(tessaronlib::kClsidFlowData);
  ASSERT_TRUE(flow_data);
  ASSERT_EQ(flow_data->put_MinStage(101.25), S_OK);
  ASSERT_EQ(flow_data->put_MaxStage(104), S_OK);
  std::vector<std::string> shown;
  toolkit().loop().Post([&] {
    GtkDialog* form = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (form = DialogTitled("Stage Limits")) != nullptr; },
                          "the Stage Limits form"));
    if (!form) return;
    std::vector<GtkEntry*> entries;
    Entries(GTK_WIDGET(form), entries);
    for (GtkEntry* e : entries) shown.push_back(gtk_entry_get_text(e));
    if (entries.size() == 2) gtk_entry_set_text(entries[1], "102.5");
    gtk_dialog_response(form, GTK_RESPONSE_OK);
  });
  CDlgStageLimits dialog(flow_data.get(), "m");
  EXPECT_TRUE(dialog.DoModal(ui::WindowHandle::kNone));
  EXPECT_EQ(shown, (std::vector<std::string>{"101.250", "104.000"}));
  double min = 0, max = 0;
  flow_data->get_MinStage(&min);
  flow_data->get_MaxStage(&max);
  EXPECT_EQ(min, 101.25);
  EXPECT_EQ(max, 102.5);
}

}  // namespace
}  // namespace tessaron
