// The bounds the compound-file reader and writer keep alike, files refused from their layout
// before libgsf reads them, and large streams read where they lie in the file.
#include "compound_file.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "testing/test_env.h"

namespace {

// Flags for creating a file, storage or stream, replacing any element of the same name;
// STGM_TRANSACTED is added in the tests where one commit must decide everything at once.
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_DENY_WRITE;
// Streams and storages below the root are opened exclusive, either for reading or for read-write.
constexpr DWORD kChildRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kChildWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Each byte depends on its position and the seed: byte 0 with seed 1 is 1, and byte 251 is (32881
// + 1 + 1) & 0xFF = 115. The i / 251 term keeps the sequence from repeating every 256 bytes, so
// bytes read from the wrong place in a stream seldom match.
std::string Pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>((i * 131 + i / 251 + seed) & 0xFF);
  return s;
}

void PutStream(IStorage* stg, const std::string& name, const std::string& data) {
  ComPtr<IStream> stm;
  // An ASSERT in a void helper ends only this helper; the calling test goes on with the failure
  // recorded.
  ASSERT_EQ(stg->CreateStream(name, kCreate, stm.put()), S_OK) << name;
  ASSERT_EQ(stm->Write(data.data(), data.size(), nullptr), S_OK);
}

std::string ReadStream(IStorage* stg, const std::string& name) {
  ComPtr<IStream> stm;
  // EXPECT is used because the function returns a value; a stream that does not open gives the
  // empty string, which fails any comparison with a nonempty expectation.
  EXPECT_EQ(stg->OpenStream(name, kChildRead, stm.put()), S_OK) << name;
  if (!stm) return "";
  STATSTG st;
  stm->Stat(&st);
  std::string data(st.size, '\0');
  std::size_t read = 0;
  EXPECT_EQ(stm->Read(data.data(), data.size(), &read), S_OK) << name;
  // Only the bytes actually read are returned, so a short read shows up as a shorter string.
  return data.substr(0, read);
}

// A file of two streams large enough to stay in the file when read ("Big", "Mid") and one in
// the mini stream ("Tiny").
std::string WriteSample(const std::string& name, std::size_t big = 300000) {
  const std::string path = testenv::WorkDir() + "/" + name;
  ComPtr<IStorage> root;
  EXPECT_EQ(StgCreateDocfile(path, kCreate, root.put()), S_OK);
  // Big is 300000 bytes by default and Mid is 100000; both are at least kLeftInFileBytes (65536),
  // so the reader leaves them in the file. Tiny's 4 bytes go to the mini stream.
  PutStream(root.get(), "Big", Pattern(big, 1));
  PutStream(root.get(), "Mid", Pattern(100000, 2));
  PutStream(root.get(), "Tiny", "tiny");
  EXPECT_EQ(root->Commit(), S_OK);
  return path;
}

// Storages and streams below `stg`, and the depth of the deepest storage.
void Count(IStorage* stg, int depth, std::size_t* elements, int* deepest) {
  *deepest = std::max(*deepest, depth);
  std::vector<STATSTG> children;
  ASSERT_EQ(stg->EnumElements(&children), S_OK);
  *elements += children.size();
  for (const auto& c : children) {
    // Streams are only counted. Storages are opened and descended one depth further, so the root's
    // children are at depth 1, as kMaxDepth counts them.
    if (c.type != STGTY_STORAGE) continue;
    ComPtr<IStorage> sub;
    ASSERT_EQ(stg->OpenStorage(c.name, kChildRead, sub.put()), S_OK);
    Count(sub.get(), depth + 1, elements, deepest);
  }
}

TEST(CompoundFileBounds, CommitRefusesTreesThatCouldNotBeOpenedAgain) {
  const auto nest = [](int depth) {
    return [depth](IStorage* root) {
      ComPtr<IStorage> at(root);
      // Each level is a single storage "Level" inside the previous one, so nest(n) makes n
      // elements nested n deep.
      for (int i = 0; i < depth; ++i) {
        ComPtr<IStorage> sub;
        ASSERT_EQ(at->CreateStorage("Level", kCreate, sub.put()), S_OK);
        at = sub;
      }
    };
  };
  // `count` elements: storages of 256 streams each, the last one holding what is left over,
  // so that no storage's children are many enough to make the test slow.
  const auto elements = [](int count) {
    return [count](IStorage* root) {
      // Each group is one storage and up to 256 streams, 257 elements. 65535 = 255 × 257 fills 255
      // groups exactly, and 65536 adds a 256th storage, G255, with no streams.
      for (int left = count, s = 0; left > 0; ++s) {
        ComPtr<IStorage> sub;
        ASSERT_EQ(root->CreateStorage("G" + std::to_string(s), kCreate, sub.put()), S_OK);
        --left;
        for (int i = 0; i < 256 && left > 0; ++i, --left)
          PutStream(sub.get(), "S" + std::to_string(i), "");
      }
    };
  };
  const struct {
    const char* what;
    std::function<void(IStorage*)> build;
    std::size_t elements;
    int depth;
    HRESULT want;
  } cases[] = {
      {"storages nested 256 deep", nest(256), 256, 256, S_OK},
      {"storages nested 257 deep", nest(257), 257, 257, STG_E_DOCFILETOOLARGE},
      {"65535 elements", elements(65535), 65535, 1, S_OK},
      {"65536 elements", elements(65536), 65536, 1, STG_E_DOCFILETOOLARGE},
  };
  const std::string path = testenv::WorkDir() + "/bounds.tqdata";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ComPtr<IStorage> old;
      // Each case starts from a committed file holding "Old". Its bytes are kept so the test can
      // show that a refused commit leaves the file untouched.
      ASSERT_EQ(StgCreateDocfile(path, kCreate, old.put()), S_OK);
      PutStream(old.get(), "Old", "kept");
      ASSERT_EQ(old->Commit(), S_OK);
    }
    const std::string before = testenv::ReadFile(path);
    {
      ComPtr<IStorage> root;
      // Transacted, so the tree is built in memory and only Commit decides whether anything
      // reaches the file.
      ASSERT_EQ(StgCreateDocfile(path, kCreate | STGM_TRANSACTED, root.put()), S_OK);
      c.build(root.get());
      EXPECT_EQ(root->Commit(), c.want);
    }
    ComPtr<IStorage> back;
    ASSERT_EQ(StgOpenStorage(path, kRead, back.put()), S_OK);
    // A refused tree must leave the previous file readable and the same byte for byte.
    if (c.want != S_OK) {
      EXPECT_EQ(testenv::ReadFile(path), before);
      continue;
    }
    std::size_t elements = 0;
    int deepest = 0;
    // Counting from depth 0 at the root gives the elements without the root, as kMaxElements
    // counts them.
    Count(back.get(), 0, &elements, &deepest);
    EXPECT_EQ(elements, c.elements);
    EXPECT_EQ(deepest, c.depth);
  }
}

// libgsf reads a storage's chain of children one stack frame per child: a caller with a small
// stack still opens a storage of many children.
TEST(CompoundFileReader, ManyChildrenReadBackOnASmallStack) {
  constexpr int kChildren = 12000;
  const std::string path = testenv::WorkDir() + "/wide.tqdata";
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path, kCreate | STGM_TRANSACTED, root.put()), S_OK);
    for (int i = 0; i < kChildren; ++i) PutStream(root.get(), "S" + std::to_string(i), "x");
    ASSERT_EQ(root->Commit(), S_OK);
  }
  struct Open {
    std::string path;
    HRESULT hr = E_FAIL;
    std::size_t children = 0;
  } open{path};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  // 256 KiB for 12000 children leaves about 21 bytes per child, less than a stack frame. A
  // directory read one frame per child on this thread could not fit.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* arg) -> void* {
                  auto* o = static_cast<Open*>(arg);
                  ComPtr<IStorage> root;
                  // Runs on the small-stack thread. Results are written only to `open`, which is
                  // read after the join.
                  o->hr = StgOpenStorage(o->path, kRead, root.put());
                  std::vector<STATSTG> children;
                  if (root && root->EnumElements(&children) == S_OK) o->children = children.size();
                  return nullptr;
                },
                &open),
            0);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  EXPECT_EQ(open.hr, S_OK);
  EXPECT_EQ(open.children, static_cast<std::size_t>(kChildren));
}

// Stands for more bytes than a file may hold; never read.
class HugeBytes : public storage::ByteSource {
 public:
  // 2^31 + 1 bytes, one past kMaxFileBytes. Because ReadAt fails, an STG_E_DOCFILETOOLARGE result
  // shows the writer refused from the size alone, before reading any content.
  std::uint64_t size() const override { return storage::kMaxFileBytes + 1; }
  bool ReadAt(std::uint64_t, void*, std::size_t) override { return false; }
};

TEST(CompoundFileBounds, WriterRefusesAnOversizedTreeBeforeWritingAnything) {
  storage::Node root;
  auto huge = std::make_shared<storage::Node>();
  huge->name = "Huge";
  huge->type = STGTY_STREAM;
  huge->content.Refer(std::make_shared<HugeBytes>());
  storage::InsertChild(root, huge);
  std::FILE* file = std::tmpfile();
  ASSERT_TRUE(file);
  EXPECT_EQ(storage::WriteCompoundFile(root, file), STG_E_DOCFILETOOLARGE);
  // A position of 0 shows that nothing was written before the refusal.
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

TEST(CompoundFileBounds, OpeningRefusesAnOversizedFileFromItsSize) {
  const std::string path = WriteSample("sparse.tqdata");
  const struct {
    std::uint64_t size;
    HRESULT want;
  } cases[] = {{storage::kMaxFileBytes, S_OK}, {storage::kMaxFileBytes + 1, STG_E_DOCFILETOOLARGE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // Sparse: the file takes no room beyond what was written.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.size)), 0);
    ComPtr<IStorage> root;
    // The first case grows the sparse file to exactly kMaxFileBytes; it opens and Big still reads.
    // The second adds one byte and is refused.
    EXPECT_EQ(StgOpenStorage(path, kRead, root.put()), c.want);
    if (root) {
      EXPECT_EQ(ReadStream(root.get(), "Big"), Pattern(300000, 1));
    }
  }
}

std::uint32_t Get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

void Set32(std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Where directory entry `name` of a file with 512-byte sectors and a one-sector directory is.
std::size_t EntryOf(const std::string& b, const std::string& name) {
  // The header's word at 0x30 is taken as the directory's first sector. Sector n starts at 512 + n
  // × 512, the first 512 bytes being the header.
  const std::size_t directory = 512 + std::size_t{Get32(b, 0x30)} * 512;
  // Only the four 128-byte entries of one directory sector are searched.
  for (std::size_t e = directory; e < directory + 512; e += 128) {
    std::string utf16;
    // Names are compared as UTF-16 little-endian, each ASCII character followed by a zero byte.
    for (const char c : name) utf16 += std::string{c, '\0'};
    if (b.compare(e, utf16.size(), utf16) == 0) return e;
  }
  ADD_FAILURE() << name << " not found";
  // On failure the directory's start is returned, so the patches still write inside the file.
  return directory;
}

TEST(CompoundFileReader, DamagedLayoutsAreRefusedBeforeLibgsfReadsThem) {
  // 18 << 20 = 18874368 bytes, or 36864 sectors of 512. A directory of kMaxElements + 1 entries of
  // 128 bytes is 16384 sectors, so a directory started at Big's first sector follows a chain over
  // twice its bound.
  constexpr std::size_t kBig = 18 << 20;  // a chain longer than a directory or mini table may be
  const std::string whole = testenv::ReadFile(WriteSample("layout.tqdata", kBig));
  const auto table_entry = [&](std::uint32_t sector) {
    // Offset of a sector's 4-byte entry in the allocation table, with the table's first sector
    // taken from header offset 0x4C; it reaches the right entry only for sectors covered by that
    // first table sector.
    return 512 + std::size_t{Get32(whole, 0x4C)} * 512 + std::size_t{sector} * 4;
  };
  const std::uint32_t directory = Get32(whole, 0x30);
  // Big's first sector, read from its directory entry at offset 0x74.
  const std::uint32_t big_start = Get32(whole, EntryOf(whole, "Big") + 0x74);
  const struct {
    const char* what;
    std::function<void(std::string&)> patch;
    HRESULT want;
  } cases[] = {
      {"unchanged", [](std::string&) {}, S_OK},
      {"a sector size no compound file uses", [](std::string& b) { b[0x1E] = 10; },
       STG_E_INVALIDHEADER},
      {"a mini stream cutoff other than 4096", [](std::string& b) { Set32(b, 0x38, 8192); },
       STG_E_INVALIDHEADER},
      {"an allocation table larger than the file",
       [](std::string& b) { Set32(b, 0x2C, 0x00FFFFFF); }, STG_E_READFAULT},
      {"a directory chain leaving the file", [](std::string& b) { Set32(b, 0x30, 0x00FFFFF0); },
       STG_E_READFAULT},
      {"a directory chain looping",
       [&](std::string& b) { Set32(b, table_entry(directory), directory); }, STG_E_READFAULT},
      {"a directory longer than its bound", [&](std::string& b) { Set32(b, 0x30, big_start); },
       STG_E_DOCFILETOOLARGE},
      {"a mini table longer than its bound", [&](std::string& b) { Set32(b, 0x3C, big_start); },
       STG_E_DOCFILETOOLARGE},
      {"a root entry with a sibling",
       [&](std::string& b) { Set32(b, 512 + std::size_t{directory} * 512 + 0x48, 1); },
       STG_E_READFAULT},
      {"a stream longer than its chain",
       [&](std::string& b) { Set32(b, EntryOf(b, "Big") + 0x78, kBig + 1000); }, STG_E_READFAULT},
      {"a name of 40 characters, stored as 8-bit text",
       [&](std::string& b) {
         // Forty 8-bit 'n' characters and a zero overwrite Tiny's name, and the length byte of 41
         // counts them as single bytes rather than UTF-16 pairs.
         const std::size_t e = EntryOf(b, "Tiny");
         std::memset(b.data() + e, 'n', 40);
         b[e + 40] = '\0';
         b[e + 0x40] = 41;
       },
       STG_E_READFAULT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case patches a fresh copy of the sample, so the damage from different cases never adds
    // up.
    std::string damaged = whole;
    c.patch(damaged);
    ComPtr<IStorage> root;
    EXPECT_EQ(StgOpenStorage(testenv::WriteFile("damaged.tqdata", damaged), kRead, root.put()),
              c.want);
  }
}

TEST(CompoundFileReader, LargeStreamsAreReadWhereTheyLieInTheFile) {
  const std::string path = WriteSample("lazy.tqdata");
  const std::string big = Pattern(300000, 1);
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path, kRead, root.put()), S_OK);
  ComPtr<IStream> stm;
  ASSERT_EQ(root->OpenStream("Big", kChildRead, stm.put()), S_OK);
  STATSTG st;
  ASSERT_EQ(stm->Stat(&st), S_OK);
  EXPECT_EQ(st.size, big.size());

  const struct {
    std::int64_t offset;
    STREAM_SEEK origin;
    std::size_t size, want_read;
    std::size_t want_at;
  } reads[] = {
      {0, STREAM_SEEK_SET, 1000, 1000, 0},              // small: through the read-ahead window
      {150000, STREAM_SEEK_SET, 70000, 70000, 150000},  // large: straight into the buffer
      {-10, STREAM_SEEK_END, 100, 10, 299990},          // past the end: short
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.offset);
    ASSERT_EQ(stm->Seek(r.offset, r.origin, nullptr), S_OK);
    std::string got(r.size, '\0');
    std::size_t read = 0;
    const HRESULT hr = stm->Read(got.data(), got.size(), &read);
    // A read that ends short answers S_FALSE and a full one S_OK. The last case asks for 100 bytes
    // 10 before the end and gets 10.
    EXPECT_EQ(hr, r.want_read < r.size ? S_FALSE : S_OK);
    EXPECT_EQ(read, r.want_read);
    EXPECT_EQ(got.substr(0, read), big.substr(r.want_at, r.want_read));
  }

  // Another program cuts the file short: what is gone fails to read, what is held stays.
  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  // Big stays in the file, so bytes at 200000, beyond the 4096 now left, fail to read.
  ASSERT_EQ(stm->Seek(200000, STREAM_SEEK_SET, nullptr), S_OK);
  std::string gone(5000, '\0');
  EXPECT_EQ(stm->Read(gone.data(), gone.size(), nullptr), STG_E_READFAULT);
  // Tiny was held in memory when the file was opened, so it still reads after the file is cut.
  EXPECT_EQ(ReadStream(root.get(), "Tiny"), "tiny");
}

TEST(CompoundFileReader, CommitKeepsStreamsStillInTheReplacedFile) {
  const std::string path = WriteSample("rewrite.tqdata");
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root.put()), S_OK);
  {
    ComPtr<IStream> big;
    ASSERT_EQ(root->OpenStream("Big", kChildWrite, big.put()), S_OK);
    // Writing into Big changes it, so it is no longer left in the file; Mid is not touched and
    // stays there.
    ASSERT_EQ(big->Seek(1000, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(big->Write("patch", 5, nullptr), S_OK);
  }
  PutStream(root.get(), "Tiny", "changed");
  ASSERT_EQ(root->Commit(), S_OK);
  // "Mid" is still read from the file the commit replaced.
  EXPECT_EQ(ReadStream(root.get(), "Mid"), Pattern(100000, 2));
  // The storage is released before reopening, because it was opened with STGM_SHARE_EXCLUSIVE.
  root = nullptr;

  std::string big = Pattern(300000, 1);
  big.replace(1000, 5, "patch");
  ASSERT_EQ(StgOpenStorage(path, kRead, root.put()), S_OK);
  // The reopened file must hold the patch in place, Mid as WriteSample wrote it, and Tiny's new
  // contents.
  EXPECT_EQ(ReadStream(root.get(), "Big"), big);
  EXPECT_EQ(ReadStream(root.get(), "Mid"), Pattern(100000, 2));
  EXPECT_EQ(ReadStream(root.get(), "Tiny"), "changed");
}

}  // namespace
