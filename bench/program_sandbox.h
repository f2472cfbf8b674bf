// A place of its own for a benchmark of the main program: a temporary folder holding the
// program folder "work" (made the current directory for the whole run), the settings,
// data and common folders and the registry, with the headless toolkit installed, answering
// every box with OK. Everything goes again at the end.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/toolkit.h"
#include "ui_headless/headless.h"

namespace bench {

inline void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

struct ProgramSandbox {
  ProgramSandbox() {
    namespace stdfs = std::filesystem;
    std::string templ = (stdfs::temp_directory_path() / "tessaron-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    root = templ;
    for (const char* sub : {"work", "config", "common", "data"})
      stdfs::create_directories(root / sub);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("KESTRIN_COMMON_FILES", (root / "common").c_str(), 1);
    setenv("KESTRIN_REGISTRY", (root / "registry").c_str(), 1);
    setenv("KESTRIN_MAILSLOT_SCOPE", root.c_str(), 1);
    stdfs::current_path(root / "work");
    for (const char* page : {"Views/Start.htm", "Help/Tutorial1.htm"})
      WriteFile(root / "work/Resources" / page, "<html></html>");
    headless.responder().message_box = [](const ui::MessageBoxRequest&) { return ui::kIdOk; };
    ui::Install(&headless);
  }
  ~ProgramSandbox() {
    ui::Install(nullptr);
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(root, ec);
  }
  ProgramSandbox(const ProgramSandbox&) = delete;
  ProgramSandbox& operator=(const ProgramSandbox&) = delete;

  std::filesystem::path LanguageFolder() const { return root / "common/Kestrin Shared/Dialectra2"; }

  std::filesystem::path root;
  ui::Headless headless;
};

}  // namespace bench
