/*
 * Tests compound files on disk from end to end. A fixed tree of streams and nested storages is
 * built through StgCreateDocfile, committed, reopened, turned into text lines by Dump, and
 * compared with the lines of the same tree built in memory or read by an independent Python
 * reader. Other cases make a commit fail part-way, through a low file size limit or write calls
 * failing with chosen errors, and check that the previous file is left unchanged. The rest cover
 * share-mode conflicts, locks held until the root is released, refused targets and truncated
 * files.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fs/failing_calls.h"
#include "storage/storage.h"
#include "testing/test_env.h"

namespace {

// kCreate carries STGM_CREATE, so StgCreateDocfile may replace an existing file. kReadDenyWrite
// takes a shared lock and kSubRead takes an exclusive one (see LockForMode).
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr DWORD kReadDenyWrite = STGM_READ | STGM_SHARE_DENY_WRITE;
constexpr DWORD kSubRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
// Two arbitrary, distinct class ids, so a dump shows which element got which id.
constexpr CLSID kRootClass = MakeGuid("{00112233-4455-6677-8899-AABBCCDDEEFF}");
constexpr CLSID kFlowClass = MakeGuid("{6B1A0E4C-1D2E-4F30-9A8B-7C6D5E4F3A2B}");

// Bitwise CRC-32 with the usual reflected polynomial, initial value and final inversion. Its
// results must equal Python's zlib.crc32, because IndependentReaderSeesTheSameTree compares the
// dumps line by line.
std::uint32_t Crc32(const std::string& s) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char c : s) {
    crc ^= c;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only for odd values, with no branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Deterministic filler: an xorshift generator keeps the low byte of each step. A different seed
// gives different contents, so swapped streams show up as differing checksums.
std::string Pattern(std::size_t size, int seed) {
  std::string s(size, '\0');
  std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// Only the data is checked. Write's count of bytes written is not requested.
void PutStream(IStorage* stg, const std::string& name, const std::string& data) {
  ComPtr<IStream> stm;
  ASSERT_EQ(stg->CreateStream(name, kCreate, stm.put()), S_OK) << name;
  ASSERT_EQ(stm->Write(data.data(), data.size(), nullptr), S_OK);
}

// Returns an empty pointer when creation fails, after recording the failure, so callers go on
// building the rest of the tree.
ComPtr<IStorage> PutStorage(IStorage* stg, const std::string& name, const CLSID& clsid) {
  ComPtr<IStorage> sub;
  EXPECT_EQ(stg->CreateStorage(name, kCreate, sub.put()), S_OK) << name;
  if (sub) {
    EXPECT_EQ(WriteClassStg(sub.get(), clsid), S_OK);
  }
  return sub;
}

// A tree shaped like a rating file: streams on both sides of the small-block limit, nested
// storages with class ids, an empty storage and an empty stream.
void BuildTree(IStorage* root) {
  // The stream sizes straddle the small-block limit: 4095 and 4096 bytes, plus 300, 10, 0 and
  // 200000 bytes.
  ASSERT_EQ(WriteClassStg(root, kRootClass), S_OK);
  PutStream(root, "Settings", Pattern(300, 1));
  auto flow = PutStorage(root, "FlowData", kFlowClass);
  PutStream(flow.get(), "Settings", Pattern(4095, 2));
  auto pages = PutStorage(root, "DataPages", GUID_NULL);
  auto stage = PutStorage(pages.get(), "Stage-Area", GUID_NULL);
  auto source = PutStorage(stage.get(), "SourceData", kRootClass);
  PutStream(source.get(), "DataSession", Pattern(200000, 3));
  PutStream(source.get(), "Limit", Pattern(4096, 4));
  PutStorage(pages.get(), "Empty", kFlowClass);
  PutStream(root, "Nothing", "");
  // The name is split into two literals because a hex escape takes every hex digit that follows
  // it, so "\x9Cber" would absorb the "b" and "e".
  PutStream(root,
            "\xC3\x9C"
            "ber",
            Pattern(10, 5));
}

// A null class id becomes an empty field. Otherwise the first and last character are dropped,
// giving the form the Python script prints.
std::string ClassText(const CLSID& c) {
  if (c == GUID_NULL) return "";
  const std::string s = GuidToString(c);
  return s.substr(1, s.size() - 2);
}

// One line per element: path, type, class, size and checksum of the contents, in
// enumeration order.
void Dump(IStorage* stg, const std::string& prefix, std::vector<std::string>* out) {
  std::vector<STATSTG> elements;
  ASSERT_EQ(stg->EnumElements(&elements), S_OK);
  for (const auto& e : elements) {
    const std::string path = prefix + e.name;
    // Storages record type 1 with their class and zeros for size and checksum. Streams record type
    // 2 with an empty class field, matching the STGTY_ values the script prints.
    if (e.type == STGTY_STORAGE) {
      ComPtr<IStorage> sub;
      ASSERT_EQ(stg->OpenStorage(e.name, kSubRead, sub.put()), S_OK);
      out->push_back(path + "|1|" + ClassText(e.clsid) + "|0|0");
      Dump(sub.get(), path + "/", out);
    } else {
      ComPtr<IStream> stm;
      ASSERT_EQ(stg->OpenStream(e.name, kSubRead, stm.put()), S_OK);
      std::string data(e.size, '\0');
      std::size_t read = 0;
      // Read's own result is not checked; the count of bytes read must equal the size reported by
      // EnumElements.
      stm->Read(data.data(), data.size(), &read);
      ASSERT_EQ(read, e.size);
      out->push_back(path + "|2||" + std::to_string(e.size) + "|" + std::to_string(Crc32(data)));
    }
  }
}

// The root's class id is the first line, ahead of the depth-first element lines. The sorting test
// relies on this when it sorts everything after the first line.
std::vector<std::string> Dump(IStorage* stg) {
  std::vector<std::string> lines;
  CLSID root{};
  EXPECT_EQ(ReadClassStg(stg, &root), S_OK);
  lines.push_back("|root|" + ClassText(root));
  Dump(stg, "", &lines);
  return lines;
}

// Built in a memory storage, so the expected lines come from no compound file code at all.
std::vector<std::string> ReferenceDump() {
  ComPtr<IStorage> mem;
  EXPECT_EQ(CreateMemoryStorage(mem.put()), S_OK);
  BuildTree(mem.get());
  return Dump(mem.get());
}

std::string WriteTreeFile(const std::string& name) {
  const std::string path = testenv::WorkDir() + "/" + name;
  ComPtr<IStorage> root;
  // Opened in direct mode, then committed explicitly so the file is complete before the caller
  // opens it.
  EXPECT_EQ(StgCreateDocfile(path, kCreate, root.put()), S_OK);
  BuildTree(root.get());
  EXPECT_EQ(root->Commit(), S_OK);
  return path;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DocFile, TreeRoundTripsThroughAFile) {
  const std::string path = WriteTreeFile("tree.tqdata");
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path, kReadDenyWrite, root.put()), S_OK);
  EXPECT_EQ(Dump(root.get()), ReferenceDump());
  STATSTG st;
  ASSERT_EQ(root->Stat(&st), S_OK);
  EXPECT_EQ(st.name, path);
  EXPECT_EQ(root->Commit(), STG_E_ACCESSDENIED);  // opened for reading
}

TEST(DocFile, IndependentReaderSeesTheSameTree) {
  // The reader is optional. Without it the test is skipped rather than failed.
  if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0)
    GTEST_SKIP() << "/usr/bin/python3 lacks olefile";
  const std::string path = WriteTreeFile("tree.tqdata");
  const std::string script = testenv::WriteFile("dump.py", R"(
import sys, zlib, olefile
ole = olefile.OleFileIO(sys.argv[1])
print("|root|" + (ole.root.clsid or ""))
for p in ole.listdir(streams=True, storages=True):
    name = "/".join(p)
    if ole.get_type(p) == olefile.STGTY_STORAGE:
        print(name + "|1|" + ole.getclsid(p) + "|0|0")
    else:
        data = ole.openstream(p).read()
        print(name + "|2||%d|%d" % (len(data), zlib.crc32(data)))
)");
  const std::string out = testenv::Root() + "/dump.txt";
  ASSERT_EQ(
      std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "'").c_str()), 0);
  std::vector<std::string> got;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) got.push_back(line);
  auto want = ReferenceDump();
  // Only the element lines are sorted, because the script lists paths in its own order, not in
  // enumeration order.
  std::sort(got.begin() + 1, got.end());
  std::sort(want.begin() + 1, want.end());
  EXPECT_EQ(got, want);
}

TEST(DocFile, FailedSaveLeavesThePreviousFile) {
  const std::string path = testenv::WorkDir() + "/rating.tqdata";
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path, kCreate, root.put()), S_OK);
    PutStream(root.get(), "Settings", Pattern(1000, 9));
  }  // released uncommitted in direct mode: written
  const std::string before = Slurp(path);
  ASSERT_FALSE(before.empty());
  // A snapshot of the folder, so that a temporary file left behind by the failed commit would show
  // up.
  const auto entries = FolderEntries(testenv::WorkDir());

  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(path, kCreate, root.put()), S_OK);
  BuildTree(root.get());
  ComPtr<IStream> refused;
  // The rejected name must not spoil the tree: the later commit's dump still equals the reference.
  EXPECT_EQ(root->CreateStream("Bad/Name", kCreate, refused.put()), STG_E_INVALIDNAME);
  EXPECT_EQ(Slurp(path), before);  // nothing reaches the file before the commit

  // Writes stop part-way: the file size limit is far below the tree's size.
  struct rlimit old_limit;
  // RLIMIT_FSIZE makes writes past 64 KiB fail, well below the 200000-byte stream. Going past the
  // limit also raises SIGXFSZ, which ends the process by default, so the signal is ignored until
  // the old limit and handler are restored.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const HRESULT hr = root->Commit();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  // A write stopped by the size limit falls outside the space errors, so it is reported as a plain
  // write fault.
  EXPECT_EQ(hr, STG_E_WRITEFAULT);
  EXPECT_EQ(Slurp(path), before);
  EXPECT_EQ(FolderEntries(testenv::WorkDir()), entries);  // no temporary file left

  EXPECT_EQ(root->Commit(), S_OK);  // the same tree saves once writing works again
  root = nullptr;
  ASSERT_EQ(StgOpenStorage(path, kReadDenyWrite, root.put()), S_OK);
  EXPECT_EQ(Dump(root.get()), ReferenceDump());
}

TEST(DocFile, AWriteRefusedForWantOfSpaceSaysSo) {
  const std::string path = WriteTreeFile("full.tqdata");
  const std::string before = Slurp(path);
  const struct {
    int error;
    HRESULT want;
  } cases[] = {{ENOSPC, STG_E_MEDIUMFULL}, {EDQUOT, STG_E_MEDIUMFULL}, {EIO, STG_E_WRITEFAULT}};
  // Each round opens transacted over the same path, so nothing reaches the file before Commit.
  // STGM_CREATE lets it replace the existing file. ENOSPC and EDQUOT must be reported as a full
  // medium; any other write error gives STG_E_WRITEFAULT.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path, kCreate | STGM_TRANSACTED, root.put()), S_OK);
    PutStream(root.get(), "Replaced", Pattern(300000, 7));
    const fs::testing::FailingCalls full("write", c.error);
    EXPECT_EQ(root->Commit(), c.want);
    EXPECT_EQ(Slurp(path), before);
  }
}

TEST(DocFile, ACommitLeavesOneWholeFileWhicheverCallFails) {
  const std::string path = WriteTreeFile("faults.tqdata");
  // The lambda reports whether a whole create, write and commit succeeded. In every case the file
  // must be left whole, never cut short.
  fs::testing::ExpectEachFailingCallLeavesOneWholeFile(path, Slurp(path), [&] {
    ComPtr<IStorage> root;
    if (StgCreateDocfile(path, kCreate | STGM_TRANSACTED, root.put()) != S_OK) return false;
    PutStream(root.get(), "Replaced", Pattern(5000, 7));
    return root->Commit() == S_OK;
  });
}

TEST(DocFile, SavesKeepTheModeAndReplaceTheFileALinkNames) {
  const std::string path = WriteTreeFile("private.tqdata");
  // Mode 0600 differs from a default mode, so a replacement file that did not copy it would fail
  // the check on st_mode.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const std::string link = testenv::WorkDir() + "/link.tqdata";
  // A relative link target, resolved in the link's folder. Saving through the link must replace
  // the file it names and leave the link itself in place.
  std::filesystem::create_symlink("private.tqdata", link);
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(link, kCreate, root.put()), S_OK);
  PutStream(root.get(), "Only", "one stream");
  ASSERT_EQ(root->Commit(), S_OK);
  // After the commit the lock is held on the new file the link names, so the path reports it as
  // held.
  EXPECT_TRUE(IsFileHeldForWriting(path));
  root = nullptr;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(StgOpenStorage(path, kReadDenyWrite, root.put()), S_OK);
  std::vector<STATSTG> elements;
  ASSERT_EQ(root->EnumElements(&elements), S_OK);
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].name, "Only");
}

TEST(DocFile, TransactedRootIsWrittenOnlyByCommit) {
  const std::string path = testenv::WorkDir() + "/t.tqdata";
  ComPtr<IStorage> root;
  // Creating a missing file saves the empty tree at once, so the file exists after release and
  // `empty` holds its bytes.
  ASSERT_EQ(StgCreateDocfile(path, kCreate, root.put()), S_OK);
  root = nullptr;
  const std::string empty = Slurp(path);
  ASSERT_EQ(
      StgOpenStorage(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, root.put()),
      S_OK);
  PutStream(root.get(), "Dropped", "x");
  root = nullptr;
  // A transacted root released without Commit leaves the file unchanged.
  EXPECT_EQ(Slurp(path), empty);
}

TEST(DocFile, CreateAndOpenErrors) {
  const std::string dir = testenv::WorkDir();
  ComPtr<IStorage> root;
  EXPECT_EQ(StgOpenStorage(dir + "/missing.tqdata", kReadDenyWrite, root.put()),
            STG_E_FILENOTFOUND);
  // The lock attempt reports FILENOTFOUND, so a save is tried. Creating in the missing folder
  // fails with ENOENT, which becomes STG_E_PATHNOTFOUND.
  EXPECT_EQ(StgCreateDocfile(dir + "/no/such/folder.tqdata", kCreate, root.put()),
            STG_E_PATHNOTFOUND);
  const std::string text = testenv::WriteFile("text.tqdata", "not a compound file at all");
  EXPECT_EQ(StgOpenStorage(text, kReadDenyWrite, root.put()), STG_E_INVALIDHEADER);
  // Without STGM_CREATE an existing file is refused and its bytes stay untouched.
  EXPECT_EQ(StgCreateDocfile(text, STGM_WRITE | STGM_SHARE_EXCLUSIVE, root.put()),
            STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(Slurp(text), "not a compound file at all");
  // Each call cleared *out first, so failed calls leave no root.
  EXPECT_FALSE(root);

  // A FIFO is no compound file: refused at once, never waited on for a writer.
  const std::string fifo = dir + "/fifo.tqdata";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(StgOpenStorage(fifo, kReadDenyWrite, root.put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(StgCreateDocfile(fifo, kCreate, root.put()), STG_E_ACCESSDENIED);
  // No lock is left behind on the FIFO by either failed call.
  EXPECT_FALSE(IsFileHeldForWriting(fifo));
  EXPECT_FALSE(root);
}

// A root that no save could write must fail when created: released uncommitted, it would
// otherwise lose the tree without a word.
TEST(DocFile, CreateRefusesTargetsNoSaveCouldReplace) {
  ComPtr<IStorage> root;
  const std::string folder = testenv::WorkDir() + "/folder.tqdata";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // A folder can never be replaced by a file, so creation is refused at once instead of when the
  // root is released.
  EXPECT_EQ(StgCreateDocfile(folder, kCreate, root.put()), STG_E_ACCESSDENIED);
  EXPECT_FALSE(root);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // An existing file in a folder that takes no new files (even for root): the kernel's
  // process file system.
  const std::string fixed = "/proc/version";
  if (!std::filesystem::is_regular_file(fixed)) GTEST_SKIP() << fixed << " is missing";
  const HRESULT hr = StgCreateDocfile(fixed, kCreate, root.put());
  // Only failure is required; the exact code for this target is not pinned.
  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  EXPECT_FALSE(root);
}

TEST(DocFile, TruncatedFilesAreRefused) {
  const std::string path = WriteTreeFile("whole.tqdata");
  const std::string whole = Slurp(path);
  const auto want = ReferenceDump();
  // Every length up to 2048 bytes, where the header and first sectors lie, then every 61st byte to
  // keep the run short. Both of the accepted failure codes count as a refusal.
  for (std::size_t size = 0; size < whole.size(); size += size < 2048 ? 1 : 61) {
    SCOPED_TRACE(size);
    const std::string cut = testenv::WriteFile("cut.tqdata", whole.substr(0, size));
    ComPtr<IStorage> root;
    const HRESULT hr = StgOpenStorage(cut, kReadDenyWrite, root.put());
    EXPECT_TRUE(hr == STG_E_INVALIDHEADER || hr == STG_E_READFAULT) << std::hex << hr;
  }
}

// Outcomes follow from LockForMode. kWrite and kSubRead lock exclusively, kReadDenyWrite locks
// shared, and kReadDenyNone only checks. A check-only reader holds no lock afterwards, so a later
// writer succeeds. Two shared readers coexist, and exclusive against anything conflicts.
TEST(DocFile, ShareModesConflictAsOnWindows) {
  const std::string path = WriteTreeFile("shared.tqdata");
  const DWORD kWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  const DWORD kReadDenyNone = STGM_READ | STGM_SHARE_DENY_NONE;
  const struct {
    DWORD first, second;
    bool second_creates;
    HRESULT want;
  } cases[] = {
      {kWrite, kReadDenyWrite, false, STG_E_SHAREVIOLATION},
      {kWrite, kReadDenyNone, false, STG_E_SHAREVIOLATION},
      {kWrite, kCreate, true, STG_E_SHAREVIOLATION},
      {kReadDenyWrite, kReadDenyWrite, false, S_OK},
      {kReadDenyWrite, kWrite, false, STG_E_SHAREVIOLATION},
      {kReadDenyWrite, kCreate, true, STG_E_SHAREVIOLATION},
      {kReadDenyNone, kWrite, false, S_OK},
      {kSubRead, kReadDenyWrite, false, STG_E_SHAREVIOLATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
    ComPtr<IStorage> first, second;
    ASSERT_EQ(StgOpenStorage(path, c.first, first.put()), S_OK);
    const HRESULT hr = c.second_creates ? StgCreateDocfile(path, c.second, second.put())
                                        : StgOpenStorage(path, c.second, second.put());
    EXPECT_EQ(hr, c.want);
    second = nullptr;
    first = nullptr;  // releasing the root releases its lock
    // A write open succeeding shows that both roots' locks were released.
    ASSERT_EQ(StgOpenStorage(path, kWrite, first.put()), S_OK);
  }
}

TEST(DocFile, FileHeldForWritingUntilTheRootIsReleased) {
  const std::string path = testenv::WorkDir() + "/held.tqdata";
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(path, kCreate, root.put()), S_OK);
  EXPECT_TRUE(IsFileHeldForWriting(path));
  PutStream(root.get(), "S", "x");
  // The check-only probe gets a share violation only while an exclusive lock is held.
  ASSERT_EQ(root->Commit(), S_OK);  // the lock moves to the replacing file
  EXPECT_TRUE(IsFileHeldForWriting(path));
  root = nullptr;
  EXPECT_FALSE(IsFileHeldForWriting(path));
  ASSERT_EQ(StgOpenStorage(path, kReadDenyWrite, root.put()), S_OK);
  // A reader that denies writers holds only a shared lock, which the probe's shared attempt does
  // not conflict with.
  EXPECT_FALSE(IsFileHeldForWriting(path));
  // A missing file gives FILENOTFOUND, not a share violation, so it reads as not held.
  EXPECT_FALSE(IsFileHeldForWriting(testenv::WorkDir() + "/missing"));
}

}  // namespace
