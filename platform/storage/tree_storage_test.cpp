/*
 * Tests the in-memory storage tree and its streams through the IStorage and IStream calls that
 * callers use. The tests cover element-name validation, case-insensitive replacement of elements,
 * enumeration order, read-only access, stream seeking and growth, class IDs, and CopyElement.
 * NewStorage, Names and ReadAll are the shared helpers. Each test builds its own fresh storage or
 * stream, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "testing/persisted_bytes.h"

namespace {

// EXPECT rather than ASSERT, so a failed creation is recorded but the test goes on with an empty
// pointer.
ComPtr<IStorage> NewStorage() {
  ComPtr<IStorage> stg;
  EXPECT_EQ(CreateMemoryStorage(stg.put()), S_OK);
  return stg;
}

// The names come back in the order EnumElements reports them, which is what the ordering test
// compares against.
std::vector<std::string> Names(IStorage* stg) {
  std::vector<STATSTG> elements;
  EXPECT_EQ(stg->EnumElements(&elements), S_OK);
  std::vector<std::string> names;
  for (const auto& e : elements) names.push_back(e.name);
  return names;
}

// Sizes the buffer from Stat and reads from offset 0, so the result does not depend on the current
// position. The position is left at the end, which is why later tests seek before writing or
// reading again.
std::string ReadAll(IStream* stm) {
  STATSTG st;
  EXPECT_EQ(stm->Stat(&st), S_OK);
  std::string s(st.size, '\0');
  EXPECT_EQ(stm->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(stm->Read(s.data(), s.size(), nullptr), S_OK);
  return s;
}

// With STGM_CREATE an existing element of the same name, in any case, is replaced. Without it,
// creation answers STG_E_FILEALREADYEXISTS, as the next test shows.
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;

// Name length is counted in UTF-16 units, not bytes: 31 'x' passes and 32 fails, and multibyte
// UTF-8 prefixes shift the limit as the case comments note.
TEST(ElementNames, RefusedNamesAreNeverCreated) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"Settings", true},
      {std::string(31, 'x'), true},
      {std::string(32, 'x'), false},
      {"", false},
      {"a/b", false},
      {"a\\b", false},
      {"a:b", false},
      {"a!b", false},
      {std::string("a\x01"
                   "b"),
       false},
      {"Stage-Area", true},
      {"\xC3\x9C" + std::string(30, 'u'), true},          // 31 UTF-16 units
      {"\xC3\x9C" + std::string(31, 'u'), false},         // 32
      {"\xF0\x9F\x98\x80" + std::string(29, 'u'), true},  // a surrogate pair counts twice
      {"\xF0\x9F\x98\x80" + std::string(30, 'u'), false},
      {"bad\xFFutf8", false},
  };
  // A fresh storage per case lets the count below reflect this case alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stg = NewStorage();
    ComPtr<IStream> stm;
    ComPtr<IStorage> sub;
    const HRESULT want = c.valid ? S_OK : STG_E_INVALIDNAME;
    // For a valid name the stream is created first, and then CreateStorage with kCreate replaces
    // it. That is why exactly one element remains rather than two.
    EXPECT_EQ(stg->CreateStream(c.name, kCreate, stm.put()), want);
    EXPECT_EQ(stg->CreateStorage(c.name, kCreate, sub.put()), want);
    EXPECT_EQ(Names(stg.get()).size(), c.valid ? 1u : 0u);
  }
}

TEST(ElementNames, SameNameIgnoringCaseIsReplacedOnlyWithCreate) {
  auto stg = NewStorage();
  ComPtr<IStorage> sub;
  ASSERT_EQ(stg->CreateStorage("Data", kCreate, sub.put()), S_OK);
  ComPtr<IStream> stm;
  EXPECT_EQ(stg->CreateStream("DATA", STGM_WRITE | STGM_SHARE_EXCLUSIVE, stm.put()),
            STG_E_FILEALREADYEXISTS);
  // A refused creation leaves the out pointer empty.
  EXPECT_FALSE(stm);
  // This replaces the storage "Data" with a stream, and the stored name becomes the spelling of
  // the new call.
  ASSERT_EQ(stg->CreateStream("DATA", kCreate, stm.put()), S_OK);
  ASSERT_EQ(stm->Write("new", 3, nullptr), S_OK);

  std::vector<STATSTG> elements;
  ASSERT_EQ(stg->EnumElements(&elements), S_OK);
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].name, "DATA");
  EXPECT_EQ(elements[0].type, STGTY_STREAM);
  ComPtr<IStream> again;
  // Lookup ignores ASCII case, so "data" finds "DATA".
  ASSERT_EQ(stg->OpenStream("data", STGM_READ | STGM_SHARE_EXCLUSIVE, again.put()), S_OK);
  EXPECT_EQ(ReadAll(again.get()), "new");
  // The replaced storage is gone, so the old spelling now finds only a stream, not a storage.
  EXPECT_EQ(stg->OpenStorage("Data", STGM_READ, sub.put()), STG_E_FILENOTFOUND);
}

// The enumeration order is neither the insertion order nor a plain byte comparison. Case is
// ignored, and "Source2" precedes "Source10".
TEST(TreeStorage, ElementsEnumerateInStoredOrder) {
  auto stg = NewStorage();
  for (const char* name : {"ccc", "b", "B2", "A", "Source10", "Source2"}) {
    ComPtr<IStream> stm;
    ASSERT_EQ(stg->CreateStream(name, kCreate, stm.put()), S_OK);
  }
  EXPECT_EQ(Names(stg.get()),
            (std::vector<std::string>{"A", "b", "B2", "ccc", "Source2", "Source10"}));
  // Destroy matches names ignoring case, and a second destroy of the same name answers
  // STG_E_FILENOTFOUND.
  EXPECT_EQ(stg->DestroyElement("b2"), S_OK);
  EXPECT_EQ(stg->DestroyElement("b2"), STG_E_FILENOTFOUND);
  EXPECT_EQ(Names(stg.get()).size(), 5u);
}

TEST(TreeStorage, ReadOnlyElementsRefuseChanges) {
  auto stg = NewStorage();
  ComPtr<IStorage> sub;
  ASSERT_EQ(stg->CreateStorage("Sub", kCreate, sub.put()), S_OK);
  ComPtr<IStream> stm;
  ASSERT_EQ(sub->CreateStream("S", kCreate, stm.put()), S_OK);
  ASSERT_EQ(stm->Write("abc", 3, nullptr), S_OK);

  ComPtr<IStorage> ro;
  // A storage opened read-only refuses every change to itself and to its children, even those that
  // exist.
  ASSERT_EQ(stg->OpenStorage("Sub", STGM_READ | STGM_SHARE_EXCLUSIVE, ro.put()), S_OK);
  ComPtr<IStream> other;
  EXPECT_EQ(ro->CreateStream("T", kCreate, other.put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(ro->DestroyElement("S"), STG_E_ACCESSDENIED);
  EXPECT_EQ(ro->SetClass(CLSID{1}), STG_E_ACCESSDENIED);
  EXPECT_EQ(ro->OpenStream("S", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, other.put()),
            STG_E_ACCESSDENIED);
  // Opening for reading succeeds, but each writing call on that stream, including Reserve, is
  // refused, and the bytes stay unchanged.
  ASSERT_EQ(ro->OpenStream("S", STGM_READ | STGM_SHARE_EXCLUSIVE, other.put()), S_OK);
  EXPECT_EQ(other->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
  EXPECT_EQ(other->SetSize(0), STG_E_ACCESSDENIED);
  EXPECT_EQ(QueryAs<IStreamReserve>(other.get())->Reserve(100), STG_E_ACCESSDENIED);
  EXPECT_EQ(ReadAll(other.get()), "abc");
}

TEST(TreeStorage, StreamReadsWritesAndSeeks) {
  ComPtr<IStream> stm;
  ASSERT_EQ(CreateMemoryStream(stm.put()), S_OK);
  ASSERT_EQ(stm->Write("hello", 5, nullptr), S_OK);
  // Room reserved ahead of a write changes neither the size nor the bytes.
  ASSERT_EQ(QueryAs<IStreamReserve>(stm.get())->Reserve(std::uint64_t{16} << 20), S_OK);
  EXPECT_EQ(ReadAll(stm.get()), "hello");
  std::uint64_t pos = 0;
  // Five bytes, two back from the end: the position is 3.
  ASSERT_EQ(stm->Seek(-2, STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos, 3u);
  ASSERT_EQ(stm->Write("LOWORLD", 7, nullptr), S_OK);  // overwrites 2, appends 5
  EXPECT_EQ(ReadAll(stm.get()), "helLOWORLD");

  ASSERT_EQ(stm->Seek(12, STREAM_SEEK_SET, nullptr), S_OK);  // past the end: a zero gap
  ASSERT_EQ(stm->Write("!", 1, nullptr), S_OK);
  EXPECT_EQ(ReadAll(stm.get()), std::string("helLOWORLD\0\0!", 13));

  char buf[8];
  std::size_t read = 0;
  ASSERT_EQ(stm->Seek(-3, STREAM_SEEK_END, nullptr), S_OK);
  // At 13 bytes, three back from the end is offset 10. Asking for 8 bytes yields 3, and the short
  // read answers S_FALSE rather than an error.
  EXPECT_EQ(stm->Read(buf, sizeof buf, &read), S_FALSE);
  EXPECT_EQ(read, 3u);
  // The position after the read is 13, so -100 would make it negative, and the seek is refused.
  EXPECT_EQ(stm->Seek(-100, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);
  // Shrinking truncates the bytes past the new size.
  ASSERT_EQ(stm->SetSize(2), S_OK);
  EXPECT_EQ(ReadAll(stm.get()), "he");
}

TEST(TreeStorage, StreamThatCannotGrowAnswersAnErrorAndStaysAsItWas) {
  ComPtr<IStream> stm;
  ASSERT_EQ(CreateMemoryStream(stm.put()), S_OK);
  ASSERT_EQ(stm->Write("kept", 4, nullptr), S_OK);
  // Sizes beyond any address space: no memory can be had for them.
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 60;
  // Seeking far past the end succeeds on its own; the failure only shows when the stream must
  // grow.
  ASSERT_EQ(stm->Seek(static_cast<std::int64_t>(kHuge), STREAM_SEEK_SET, nullptr), S_OK);
  // Starts at 1 so the check below proves that the failing Write resets the count to 0.
  std::size_t written = 1;
  EXPECT_EQ(stm->Write("x", 1, &written), E_OUTOFMEMORY);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(stm->SetSize(kHuge), E_OUTOFMEMORY);
  // The largest 64-bit size fails the same way instead of wrapping around.
  EXPECT_EQ(stm->SetSize(~std::uint64_t{0}), E_OUTOFMEMORY);
  EXPECT_EQ(QueryAs<IStreamReserve>(stm.get())->Reserve(kHuge), E_OUTOFMEMORY);
  // None of the failed growth attempts changed the contents.
  EXPECT_EQ(ReadAll(stm.get()), "kept");
}

TEST(ClassIds, StorageAndStreamClassIds) {
  constexpr CLSID kId = MakeGuid("{00112233-4455-6677-8899-AABBCCDDEEFF}");
  ComPtr<IStream> stm;
  ASSERT_EQ(CreateMemoryStream(stm.put()), S_OK);
  ASSERT_EQ(WriteClassStm(stm.get(), kId), S_OK);
  const std::string want("\x33\x22\x11\x00\x55\x44\x77\x66\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16);
  EXPECT_EQ(ReadAll(stm.get()), want);
  // WriteClassStm left the position after the 16 bytes, and ReadAll left it at the end, so the
  // stream is rewound before reading the ID back.
  ASSERT_EQ(stm->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  CLSID read{};
  ASSERT_EQ(ReadClassStm(stm.get(), &read), S_OK);
  EXPECT_EQ(read, kId);
  // With the position at the end, fewer than 16 bytes remain, and the read answers
  // STG_E_READFAULT.
  EXPECT_EQ(ReadClassStm(stm.get(), &read), STG_E_READFAULT);  // nothing left

  auto stg = NewStorage();
  // A new storage reports GUID_NULL until a class is written.
  ASSERT_EQ(ReadClassStg(stg.get(), &read), S_OK);
  EXPECT_EQ(read, GUID_NULL);
  ASSERT_EQ(WriteClassStg(stg.get(), kId), S_OK);
  ASSERT_EQ(ReadClassStg(stg.get(), &read), S_OK);
  EXPECT_EQ(read, kId);
}

TEST(CopyElement, CopiesAStreamOrAWholeStorageOverWhatHasItsName) {
  constexpr CLSID kOuter = MakeGuid("{00112233-4455-6677-8899-AABBCCDDEEFF}");
  constexpr CLSID kInner = MakeGuid("{10112233-4455-6677-8899-AABBCCDDEEFF}");
  const auto put = [](IStorage* stg, const std::string& name, const std::string& bytes) {
    ComPtr<IStream> stm;
    ASSERT_EQ(stg->CreateStream(name, kCreate, stm.put()), S_OK);
    ASSERT_EQ(stm->Write(bytes.data(), bytes.size(), nullptr), S_OK);
  };
  auto from = NewStorage();
  ComPtr<IStorage> part, inner;
  ASSERT_EQ(from->CreateStorage("Part", kCreate, part.put()), S_OK);
  ASSERT_EQ(WriteClassStg(part.get(), kOuter), S_OK);
  put(part.get(), "Empty", "");
  // 3 << 19 is 1,572,864 bytes.
  std::string large(3 << 19, '\0');  // more than one chunk of the copy
  // The index-derived pattern makes a chunk copied to the wrong offset show up in the comparison.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4099);
  put(part.get(), "Large", large);
  ASSERT_EQ(part->CreateStorage("Inner", kCreate, inner.put()), S_OK);
  ASSERT_EQ(WriteClassStg(inner.get(), kInner), S_OK);
  put(inner.get(), "Leaf", "leaf");
  put(from.get(), "Plain", "plain bytes");

  auto to = NewStorage();
  // "part" matches "Part" ignoring case, so the copy replaces this stream with the whole storage.
  put(to.get(), "part", "replaced, whatever its kind");
  put(to.get(), "Other", "kept");
  ASSERT_EQ(CopyElement(from.get(), "Part", to.get()), S_OK);
  ASSERT_EQ(CopyElement(from.get(), "Plain", to.get()), S_OK);
  // A missing source answers STG_E_FILENOTFOUND.
  EXPECT_EQ(CopyElement(from.get(), "Missing", to.get()), STG_E_FILENOTFOUND);

  std::vector<std::string> want, got;
  // The expected result is the full source tree plus the one untouched destination element. Both
  // sides are sorted so the check does not depend on dump order.
  testenv::DumpStorage(from.get(), "", &want);
  want.push_back("/Other = kept");
  std::sort(want.begin(), want.end());
  testenv::DumpStorage(to.get(), "", &got);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

}  // namespace
