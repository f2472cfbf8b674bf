// A program's classes registered as served by its executable, and removed again, leaving
// what other servers registered.
#include "com/local_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "com/registry.h"

namespace {

constexpr CLSID kPlain = MakeGuid("{6B0D7C1E-3A51-4C7B-9C55-2D1E6A0F4B11}");
constexpr CLSID kControl = MakeGuid("{6B0D7C1E-3A51-4C7B-9C55-2D1E6A0F4B12}");
constexpr GUID kLib = MakeGuid("{6B0D7C1E-3A51-4C7B-9C55-2D1E6A0F4B13}");

// Two classes, one of them a control. The AppID reuses the type library's GUID, so the AppID value
// checked below equals the library's text form.
LocalServer Server() {
  return {{{kPlain, "Prog.Plain.1", "Prog.Plain", "Plain Class", nullptr},
           {kControl, "Prog.Control.1", "Prog.Control", "Control Class", nullptr}},
          {kLib, "Prog", "1.0"},
          kLib,
          "Prog",
          {kControl}};
}

// Answers an empty string for a missing value; the result code is ignored.
std::string Get(const std::string& key, const std::string& name = "") {
  std::string v;
  registry::GetValue(key, name, &v);
  return v;
}

// Looks the last path part up among its parent's subkeys, for example "Control" among the subkeys
// of "CLSID\\{...}". A key without a backslash is looked up at the root, named by the empty
// string.
bool Exists(const std::string& key) {
  std::vector<std::string> subkeys;
  const auto cut = key.rfind('\\');
  const std::string parent = cut == std::string::npos ? "" : key.substr(0, cut);
  const std::string last = cut == std::string::npos ? key : key.substr(cut + 1);
  registry::SubKeys(parent, &subkeys);
  for (const auto& s : subkeys)
    if (s == last) return true;
  return false;
}

TEST(LocalServer, RegistersEachClassAsServedByTheExecutable) {
  // Each test starts from no registry file.
  std::filesystem::remove(registry::RegistryPath());
  ASSERT_EQ(RegisterLocalServer(Server(), "/opt/prog/bin/prog"), S_OK);
  const std::string lib = GuidToString(kLib);
  for (const CLSID& c : {kPlain, kControl}) {
    const std::string key = "CLSID\\" + GuidToString(c);
    EXPECT_EQ(Get(key + "\\LocalServer32"), "/opt/prog/bin/prog");
    EXPECT_EQ(Get(key + "\\LocalServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Get(key, "AppID"), lib);
    EXPECT_EQ(Get(key + "\\TypeLib"), lib);
    EXPECT_EQ(Get(key + "\\Version"), "1.0");
    EXPECT_TRUE(Exists(key + "\\Programmable"));
    EXPECT_EQ(Exists(key + "\\Control"), c == kControl);
    // A local server gets LocalServer32 and no InprocServer32 key.
    EXPECT_FALSE(Exists(key + "\\InprocServer32"));
  }
  EXPECT_EQ(Get("CLSID\\" + GuidToString(kControl) + "\\MiscStatus\\1"), "131473");
  EXPECT_EQ(Get("Prog.Control\\CurVer"), "Prog.Control.1");
  EXPECT_EQ(Get("AppID\\" + lib), "Prog");
  EXPECT_EQ(Get("TypeLib\\" + lib + "\\1.0"), "Prog");
}

// The program registers itself at every start: a registration that changes nothing leaves the
// file as it is (no replacement, no sync, not even the lock taken), one that changes something
// replaces it.
TEST(LocalServer, ARegistrationThatChangesNothingLeavesTheFileAsItIs) {
  std::filesystem::remove(registry::RegistryPath());
  ASSERT_EQ(RegisterLocalServer(Server(), "/opt/prog/bin/prog"), S_OK);
  // A replaced file has a new inode; a stat failure gives 0.
  const auto inode = [] {
    struct stat st {};
    return ::stat(registry::RegistryPath().c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const ino_t first = inode();
  const std::string lock = registry::RegistryPath() + ".lock";
  // With the lock file removed, its absence after the call shows the lock was never taken.
  std::filesystem::remove(lock);
  ASSERT_EQ(RegisterLocalServer(Server(), "/opt/prog/bin/prog"), S_OK);
  EXPECT_EQ(inode(), first);
  EXPECT_FALSE(std::filesystem::exists(lock));
  // A different executable path changes values, so the file is replaced.
  ASSERT_EQ(RegisterLocalServer(Server(), "/opt/other/prog"), S_OK);
  EXPECT_NE(inode(), first);
  EXPECT_EQ(Get("CLSID\\" + GuidToString(kPlain) + "\\LocalServer32"), "/opt/other/prog");
}

TEST(LocalServer, UnregisteringKeepsAProgIdNowNamingAnotherClass) {
  std::filesystem::remove(registry::RegistryPath());
  ASSERT_EQ(RegisterLocalServer(Server(), "/opt/prog/bin/prog"), S_OK);
  // Points Prog.Plain at another CLSID. Unregistering then leaves that ProgID in place while
  // removing Prog.Control, which still names this server's class.
  ASSERT_EQ(registry::SetValue("Prog.Plain\\CLSID", "", "{00000000-0000-0000-0000-000000000001}"),
            S_OK);
  // An unrelated key that unregistration must leave alone.
  ASSERT_EQ(registry::SetValue("Other", "", "kept"), S_OK);
  ASSERT_EQ(UnregisterLocalServer(Server()), S_OK);
  EXPECT_TRUE(Exists("Prog.Plain"));
  EXPECT_FALSE(Exists("Prog.Control"));
  EXPECT_EQ(Get("Other"), "kept");
  EXPECT_FALSE(Exists("AppID\\" + GuidToString(kLib)));
  EXPECT_FALSE(Exists("TypeLib\\" + GuidToString(kLib)));
  std::vector<std::string> classes;
  registry::SubKeys("CLSID", &classes);
  // Every class key is gone, leaving CLSID with no subkeys.
  EXPECT_TRUE(classes.empty());
}

}  // namespace
