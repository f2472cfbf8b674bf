/*
 * Drives the registry through its public calls against a registry file of its own, at the path
 * that testenv puts in KESTRIN_REGISTRY. The tests cover case-insensitive keys and names, subkey
 * order and whole-tree deletion, key validation, round trips of any characters through the text
 * form, hand-written and damaged files, paths that are no regular file, keeping the mode and
 * symlinks on write, failing system calls, depth limits, changes made outside the process, parent
 * folder creation, and forked concurrent writers. Tests that change environment variables restore
 * them before they end.
 */
#include "com/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "com/runtime.h"
#include "fs/failing_calls.h"
#include "registry_text.h"
#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;

// Each test starts from an empty registry file of its own.
class RegistryTest : public ::testing::Test {
 protected:
  // A missing file reads as an empty tree, so removing it is enough; the error_code overload keeps
  // an already missing file from throwing.
  void SetUp() override {
    std::error_code ec;
    fs::remove(registry::RegistryPath(), ec);
  }
  static void WriteRegistry(const std::string& text) {
    // Writes in place, outside the lock and the cache, as another program would; later reads
    // notice because the file's size or modification time differs from what was remembered.
    std::ofstream(registry::RegistryPath(), std::ios::binary | std::ios::trunc) << text;
  }
  // Expects S_OK, so a missing value fails the test as well as returning an empty string; the
  // default name "" is the key's default value, written @ in the file.
  static std::string Get(std::string_view key, std::string_view name = "") {
    std::string v;
    EXPECT_EQ(registry::GetValue(key, name, &v), S_OK) << key << " " << name;
    return v;
  }
};

// The expectations show the order of sources: KESTRIN_REGISTRY, then XDG_CONFIG_HOME, then a
// .config folder under the home folder. Both variables are restored in reverse order, so later
// tests see the same path.
TEST_F(RegistryTest, PathFromTheEnvironment) {
  EXPECT_EQ(registry::RegistryPath(), testenv::Root() + "/registry");
  const std::string saved = getenv("KESTRIN_REGISTRY");
  unsetenv("KESTRIN_REGISTRY");
  EXPECT_EQ(registry::RegistryPath(), testenv::Root() + "/config/Kestrin/registry");
  const std::string config = getenv("XDG_CONFIG_HOME");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(registry::RegistryPath(), testenv::Root() + "/home/.config/Kestrin/registry");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("KESTRIN_REGISTRY", saved.c_str(), 1);
}

TEST_F(RegistryTest, SetAndGetIgnoringCase) {
  // The second call spells every part differently yet lands on the same key, because parts and
  // value names compare ignoring case.
  EXPECT_EQ(registry::SetValue("CLSID\\{A}\\InprocServer32", "", "/lib/a.so"), S_OK);
  EXPECT_EQ(registry::SetValue("clsid\\{a}\\inprocserver32", "ThreadingModel", "Apartment"), S_OK);
  EXPECT_EQ(Get("Clsid\\{A}\\InProcServer32"), "/lib/a.so");
  EXPECT_EQ(Get("CLSID\\{A}\\InprocServer32", "threadingmodel"), "Apartment");
  // Setting an existing name replaces its value rather than adding a second entry.
  EXPECT_EQ(registry::SetValue("CLSID\\{A}\\InprocServer32", "", "/lib/b.so"), S_OK);
  EXPECT_EQ(Get("CLSID\\{A}\\InprocServer32"), "/lib/b.so");

  // Starts non-empty to show that GetValue clears its output even when it answers S_FALSE.
  std::string v = "stale";
  EXPECT_EQ(registry::GetValue("CLSID\\{B}", "", &v), S_FALSE);
  EXPECT_EQ(v, "");
  EXPECT_EQ(registry::GetValue("CLSID\\{A}", "Missing", &v), S_FALSE);
  // CLSID\{A} exists only as a parent created by the first SetValue, and it has no default value;
  // that answers S_FALSE, the same as a missing key.
  EXPECT_EQ(registry::GetValue("CLSID\\{A}", "", &v), S_FALSE);  // key without values
}

TEST_F(RegistryTest, KeysKeepTheirOrderAndDeleteWholeTrees) {
  // Children stay in insertion order (Zeta, alpha, Mid) and are not sorted; SubKeys returns the
  // stored spelling even when asked with "ROOT".
  for (const char* k : {"Zeta", "alpha", "Mid"})
    ASSERT_EQ(registry::SetValue(std::string("Root\\") + k + "\\Sub", "", k), S_OK);
  std::vector<std::string> keys;
  EXPECT_EQ(registry::SubKeys("ROOT", &keys), S_OK);
  EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  EXPECT_EQ(registry::SubKeys("", &keys), S_OK);
  EXPECT_EQ(keys, (std::vector<std::string>{"Root"}));
  // A missing key answers S_FALSE and leaves the output empty.
  EXPECT_EQ(registry::SubKeys("Nowhere", &keys), S_FALSE);
  EXPECT_TRUE(keys.empty());

  EXPECT_EQ(registry::DeleteTree("root\\ALPHA"), S_OK);
  // The second delete finds nothing in the snapshot and answers S_FALSE without taking the lock.
  EXPECT_EQ(registry::DeleteTree("Root\\alpha"), S_FALSE);
  EXPECT_EQ(registry::SubKeys("Root", &keys), S_OK);
  EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "Mid"}));
  EXPECT_EQ(Get("Root\\Mid\\Sub"), "Mid");
  // Deleting the last key leaves the root with no children; empty parents are not kept.
  EXPECT_EQ(registry::DeleteTree("Root"), S_OK);
  EXPECT_EQ(registry::SubKeys("", &keys), S_OK);
  EXPECT_TRUE(keys.empty());
}

TEST_F(RegistryTest, InvalidKeysAreRefused) {
  // SplitKey refuses each one: "" has no parts and would address the root, a leading, trailing or
  // doubled backslash makes an empty part, and the newline is a control character.
  for (const char* key : {"", "\\A", "A\\", "A\\\\B", "A\nB"})
    EXPECT_EQ(registry::SetValue(key, "", "x"), E_INVALIDARG) << key;
  EXPECT_EQ(registry::DeleteTree(""), E_INVALIDARG);
}

TEST_F(RegistryTest, ValuesWithAnyCharactersRoundTrip) {
  // Holds quotes, backslashes, control bytes, DEL, brackets, the =" pattern and UTF-8 bytes, all
  // of which the quoting must carry.
  const std::string tricky = "quote \" back\\slash\nnew line\ttab\r\x01\x7f [x] @=\"y\" \xC3\xA4";
  const std::string name = "na\"me=\\ ]";
  // The key part holds brackets, braces, = and quotes, which are allowed because only backslashes
  // and control characters are refused in parts.
  ASSERT_EQ(registry::SetValue("K [1]\\{x}=\"y\"", name, tricky), S_OK);
  // An empty default value is stored, and it differs from a missing one: Value("") answers a
  // pointer to "".
  ASSERT_EQ(registry::SetValue("K [1]\\{x}=\"y\"", "", ""), S_OK);
  // Read back from the file, not from what this process remembers.
  registry::detail::Node tree;
  // Parsing the file's own text tests Serialize and Parse directly; Find then uses a different
  // case than the one written.
  ASSERT_TRUE(registry::detail::Parse(testenv::ReadFile(registry::RegistryPath()), &tree));
  const auto* key = registry::detail::Find(tree, "k [1]\\{X}=\"Y\"");
  ASSERT_NE(key, nullptr);
  ASSERT_NE(key->Value(name), nullptr);
  EXPECT_EQ(*key->Value(name), tricky);
  ASSERT_NE(key->Value(""), nullptr);
  EXPECT_EQ(*key->Value(""), "");
  EXPECT_EQ(Get("K [1]\\{x}=\"y\"", name), tricky);
}

TEST_F(RegistryTest, ReadsAHandWrittenFile) {
  // CRLF and LF endings mixed, a comment, a blank line, and [CLSID] listed after its own child,
  // which is accepted because the earlier line only created it implicitly; \x31 reads as "1".
  WriteRegistry(
      "; comment\r\n"
      "\n"
      "[CLSID\\{A}\\InprocServer32]\r\n"
      "@=\"/lib/a.so\"\n"
      "\"ThreadingModel\"=\"Apartment\"\n"
      "[CLSID]\n"
      "\"Count\"=\"\\x31\"\n");
  EXPECT_EQ(Get("CLSID\\{A}\\InprocServer32"), "/lib/a.so");
  EXPECT_EQ(Get("CLSID\\{A}\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Get("CLSID", "Count"), "1");
}

// With twelve children, A goes past kIndexedChildren (8), so lookups go through the index. [a\k3]
// after [A\K11\V] shares no part by exact comparison ("a" is not "A"), so the walk starts again at
// the root, and AddChild finds A and then K3 ignoring case.
TEST_F(RegistryTest, KeyLinesReachTheKeysOfEarlierLinesInAnyCase) {
  // Twelve children: past the count from which a key's children are indexed.
  std::string file;
  for (int i = 0; i < 12; ++i) {
    file += "[A\\K" + std::to_string(i) + "\\V]\n@=\"" + std::to_string(i) + "\"\n";
  }
  file += "[a\\k3]\n\"x\"=\"3\"\n[A\\K3\\V\\W]\n@=\"w3\"\n[a\\K11\\v\\W]\n@=\"w11\"\n[A\\K3]\n";
  registry::detail::Node tree;
  // The final [A\K3] reaches the node already marked listed by [a\k3], so Parse refuses it.
  ASSERT_FALSE(registry::detail::Parse(file, &tree)) << "[A\\K3] is given twice";
  file.resize(file.size() - std::string_view("[A\\K3]\n").size());
  ASSERT_TRUE(registry::detail::Parse(file, &tree));
  // Every spelling of A maps to one node, and A still has exactly twelve children, so no
  // differently cased duplicates were added.
  ASSERT_EQ(tree.children.size(), 1u);
  EXPECT_EQ(tree.children[0].children.size(), 12u);
  const auto value = [&](std::string_view key, std::string_view name) {
    const auto* node = registry::detail::Find(tree, key);
    const std::string* v = node ? node->Value(name) : nullptr;
    // "(none)" makes a missing value visible in the failure message.
    return v ? *v : "(none)";
  };
  EXPECT_EQ(value("A\\K0\\V", ""), "0");
  EXPECT_EQ(value("A\\K11\\V", ""), "11");
  EXPECT_EQ(value("A\\K3", "x"), "3");
  EXPECT_EQ(value("a\\k3\\v\\w", ""), "w3");
  EXPECT_EQ(value("A\\K11\\V\\W", ""), "w11");
}

TEST_F(RegistryTest, DamagedFilesAreReportedAndKept) {
  // Each text breaks a rule of registry_text.h: a value before any key, text that is no item, an
  // unterminated or trailing quote, a bad escape, an unquoted value, an empty quoted name, a value
  // or key given twice (case ignored), an empty part, an empty key, an open bracket, a missing
  // '=', non-text bytes, and a raw tab in a value.
  const char* damaged[] = {
      "@=\"value before any key\"\n",
      "[A]\nplain text\n",
      "[A]\n@=\"unterminated\n",
      "[A]\n@=\"x\" trailing\n",
      "[A]\n@=\"bad escape \\q\"\n",
      "[A]\n@=\"bad hex \\x4\"\n",
      "[A]\n@=unquoted\n",
      "[A]\n\"\"=\"empty name must be @\"\n",
      "[A]\n@=\"x\"\n@=\"twice\"\n",
      "[A]\n[a]\n",
      "[A\\\\B]\n",
      "[]\n",
      "[A\n",
      "[A]\n\"n\"\"x\"\n",
      "\x7f\x45LF\x02\x01\x01\0\0\0",
      "[A]\n@=\"raw\ttab\"\n",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    WriteRegistry(text);
    std::string v;
    // Reads report the damage instead of answering an empty tree.
    EXPECT_EQ(registry::GetValue("A", "", &v), REGDB_E_READREGDB);
    std::vector<std::string> keys;
    EXPECT_EQ(registry::SubKeys("", &keys), REGDB_E_READREGDB);
    // A write does not replace what it cannot read.
    EXPECT_EQ(registry::SetValue("B", "", "x"), REGDB_E_READREGDB);
    EXPECT_EQ(registry::DeleteTree("A"), REGDB_E_READREGDB);
    // The writes above fail in Edit's Load before any edit, so the file stays byte for byte as
    // written.
    EXPECT_EQ(testenv::ReadFile(registry::RegistryPath()), text);
  }
}

// The size case uses truncate to pass 64 MiB (kMaxTextSize) by one byte without writing any data;
// opening a FIFO for reading would otherwise wait for a writer.
TEST_F(RegistryTest, WhatIsNoRegistryFileIsRefusedAtOnce) {
  const std::string path = registry::RegistryPath();
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"folder", [&] { fs::create_directory(path); }},
      {"sparse file beyond 64 MiB",
       [&] {
         WriteRegistry("[A]\n");
         ASSERT_EQ(::truncate(path.c_str(), (off_t{64} << 20) + 1), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    std::string v;
    EXPECT_EQ(registry::GetValue("A", "", &v), REGDB_E_READREGDB);
    EXPECT_EQ(registry::SetValue("A", "", "x"), REGDB_E_READREGDB);
    ComPtr<IUnknown> obj;
    // This CLSID has no registered class object, so the call reaches the registry, and the read
    // error comes back instead of REGDB_E_CLASSNOTREG.
    EXPECT_EQ(CoCreateInstance(MakeGuid("{6E7A1C30-2B4D-4F5E-8A9B-0C1D2E3F4A5F}"), nullptr,
                               CLSCTX_ALL, IUnknown::kIid, obj.put_void()),
              REGDB_E_READREGDB);
    // Clears the path so the next case can create its own kind of file; mkfifo, for one, fails on
    // an existing path.
    fs::remove(path);
  }
}

TEST_F(RegistryTest, WritesKeepTheModeAndReplaceTheFileALinkNames) {
  const std::string path = registry::RegistryPath();
  ASSERT_EQ(registry::SetValue("A", "", "one"), S_OK);
  // The next write must keep 0600 on the file that replaces this one.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(registry::SetValue("A", "", "two"), S_OK);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const std::string real = testenv::Root() + "/real-registry";
  fs::rename(path, real);
  // After the write the path must still be a link, and the new text must be in the file it names.
  fs::create_symlink(real, path);
  ASSERT_EQ(registry::SetValue("A", "", "three"), S_OK);
  EXPECT_TRUE(fs::is_symlink(path));
  registry::detail::Node tree;
  ASSERT_TRUE(registry::detail::Parse(testenv::ReadFile(real), &tree));
  EXPECT_EQ(*registry::detail::Find(tree, "A")->Value(""), "three");
  fs::remove(path);
  fs::remove(real);
}

TEST_F(RegistryTest, AWriteLeavesOneWholeFileWhicheverCallFails) {
  // Puts a known file in place first, so each failing call has old contents to leave whole.
  ASSERT_EQ(registry::SetValue("CLSID\\{A}", "", "old"), S_OK);
  ::fs::testing::ExpectEachFailingCallLeavesOneWholeFile(
      registry::RegistryPath(), testenv::ReadFile(registry::RegistryPath()),
      [] { return registry::SetValue("CLSID\\{B}", "", "new") == S_OK; });
}

TEST_F(RegistryTest, TooDeepKeysAreDamage) {
  std::string key = "A";
  // "A" plus 100 more parts makes 101, past kMaxDepth (64): SplitKey refuses it for writes, and
  // Parse reports a file holding it as damage.
  for (int i = 0; i < 100; ++i) key += "\\A";
  EXPECT_EQ(registry::SetValue(key, "", "x"), E_INVALIDARG);
  WriteRegistry("[" + key + "]\n");
  std::string v;
  EXPECT_EQ(registry::GetValue("A", "", &v), REGDB_E_READREGDB);
}

TEST_F(RegistryTest, SeesChangesMadeByOthers) {
  ASSERT_EQ(registry::SetValue("A", "", "one"), S_OK);
  EXPECT_EQ(Get("A"), "one");
  // Another program rewrites the file in place.
  WriteRegistry("[A]\n@=\"two\"\n");
  EXPECT_EQ(Get("A"), "two");
  fs::remove(registry::RegistryPath());
  std::string v;
  // After removal, stat fails with ENOENT, which reads as an empty tree: S_FALSE, not an error.
  EXPECT_EQ(registry::GetValue("A", "", &v), S_FALSE);
}

TEST_F(RegistryTest, WritesCreateParentFoldersAndLeaveNoTemporaryFiles) {
  const std::string saved = getenv("KESTRIN_REGISTRY");
  const std::string nested = testenv::Root() + "/deep/er/registry";
  setenv("KESTRIN_REGISTRY", nested.c_str(), 1);
  // The folders deep/er do not exist yet; Edit creates them before taking the lock.
  EXPECT_EQ(registry::SetValue("A\\B", "n", "v"), S_OK);
  EXPECT_EQ(Get("a\\b", "N"), "v");
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(testenv::Root() + "/deep/er"))
    files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  // The lock file stays beside the registry, but no temporary file from the replacing write does;
  // sorting removes the directory's own order.
  EXPECT_EQ(files, (std::vector<std::string>{"registry", "registry.lock"}));
  setenv("KESTRIN_REGISTRY", saved.c_str(), 1);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  // Parallel builds register several modules at once.
  constexpr int kWriters = 6, kKeys = 15;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int k = 0; k < kKeys; ++k) {
        const std::string key = "W" + std::to_string(w) + "\\K" + std::to_string(k);
        // The value is w * 100 + k; for example, writer 2, key 7 writes "207".
        failures += registry::SetValue(key, "", std::to_string(w * 100 + k)) != S_OK;
      }
      // _exit skips the atexit handlers of the forked copy; the exit status carries the number of
      // failed writes.
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(Get("W" + std::to_string(w) + "\\K" + std::to_string(k)),
                std::to_string(w * 100 + k));
}

// Reading still works because stat on a path below a plain file fails with ENOTDIR, which is taken
// as no file (S_FALSE), while the write fails when creating folders.
TEST_F(RegistryTest, UnwritableFolderGivesWriteError) {
  const std::string saved = getenv("KESTRIN_REGISTRY");
  // The parent "folder" is a plain file, which no one can create a folder in.
  const std::string blocker = testenv::WriteFile("blocker", "x");
  setenv("KESTRIN_REGISTRY", (blocker + "/registry").c_str(), 1);
  EXPECT_EQ(registry::SetValue("A", "", "x"), REGDB_E_WRITEREGDB);
  std::string v;
  EXPECT_EQ(registry::GetValue("A", "", &v), S_FALSE);
  setenv("KESTRIN_REGISTRY", saved.c_str(), 1);
}

}  // namespace
