// Helpers of the windows' tests: an Application started with its real frame under the
// headless toolkit, ratings written by the session code and opened as the user opens them,
// and what the pages were shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"
#include "shell/shell_test_util.h"
#include "shell/windows/main_frame_window.h"
#include "shell/windows/page_view.h"

namespace tessaron::testing {

// The language of the windows' tests: the tab texts and the error texts they show.
inline std::string WindowsXml(bool with_step = true) {
  Texts tabs = EnglishTabTexts();
  if (!with_step) std::erase_if(tabs, [](const auto& t) { return t.first == "Step"; });
  return LanguageXml(
      {{"Messages", {{"OpenRating", "Open Rating"}, {"RatingAlreadyOpen", "%1 is open"}}},
       {"Errors", {{"Error", "Error"}, {"UnableToOpenFile", "%1 cannot be opened."}}}},
      tabs);
}

struct WindowsFixture : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    WriteFileAt(LanguageFolder() + "English.xml", WindowsXml());
    ASSERT_TRUE(app->Init());
  }

  CMainFrame& Frame() { return *static_cast<CMainFrame*>(app->Frame()); }
  CSessionWindowContainer& Container() { return Frame().Container(); }

  // Opens a new rating `name` as the command does; its window, now the active one.
  CSessionWindow* Open(const std::string& name) {
    EXPECT_TRUE(app->OpenDataSession(NewRating(name)));
    return Container().ActiveSessionWindow();
  }
  // The URL of the views folder's page `name`.
  std::string ViewUrl(const std::string& name) {
    return PageUrl(app->GetViewsFolder() + name + ".htm");
  }
  // The URLs shown in `host`, oldest first.
  std::vector<std::string> UrlsShown(ui::WindowHandle host) {
    std::vector<std::string> urls;
    for (const ui::PageLogEntry& e : headless->PageLog()) {
      if (e.host == host && !e.objects_handed) urls.push_back(e.url);
    }
    return urls;
  }
  // The objects last handed to the page of `host`.
  std::vector<std::pair<std::string, const void*>> LastObjects(ui::WindowHandle host) {
    const auto& log = headless->PageLog();
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (it->host == host && it->objects_handed) return it->objects;
    }
    return {};
  }
  std::vector<std::string> TabTexts(ui::WindowHandle strip) {
    std::vector<std::string> texts;
    for (int i = 0; i < ui::Tabs().TabCount(strip); ++i)
      texts.push_back(ui::Tabs().TabText(strip, i));
    return texts;
  }
};

}  // namespace tessaron::testing
