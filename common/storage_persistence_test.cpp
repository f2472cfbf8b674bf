/*
 * Tests SaveObjectToStorage and LoadObjectFromStorage with three small persistable classes whose
 * class objects are registered for each test. A stream-persisting object is saved as a named
 * stream holding its class ID bytes followed by its own bytes. A storage-persisting object gets a
 * sub-storage stamped with its class. An object that also has IPersistStreamInit is saved through
 * that rather than IPersistStream. Loading reads the class back, creates the object and loads it,
 * answering null for missing elements, classes not passed to AllowStoredClass, truncated class
 * IDs, classes with no factory and failed loads.
 */
#include "common/storage_persistence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/class_factory.h"
#include "com/runtime.h"
#include "testing/test_env.h"

namespace {

// Four class IDs that differ only in their last byte; kForeign gets a factory in SetUp but is
// never passed to AllowStoredClass.
constexpr CLSID kStreamThing = MakeGuid("{3F1C2B8A-0D4E-4C61-9B7A-5E2D1C0B9A81}");
constexpr CLSID kStorageThing = MakeGuid("{3F1C2B8A-0D4E-4C61-9B7A-5E2D1C0B9A82}");
constexpr CLSID kBothThing = MakeGuid("{3F1C2B8A-0D4E-4C61-9B7A-5E2D1C0B9A83}");
constexpr CLSID kForeign = MakeGuid("{3F1C2B8A-0D4E-4C61-9B7A-5E2D1C0B9A84}");
// STGM_CREATE replaces an existing element of the same name, so helpers can write over earlier
// data.
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// A payload saved as its bytes; Save fails after writing them when told to.
struct Payload {
  std::string text;
  // Set by a test to make SaveText fail only after the bytes are written, leaving a half-written
  // stream for the saver to remove.
  bool fail_save = false;
};

// Any write result other than S_OK becomes E_FAIL; otherwise the text is already in the stream
// even when fail_save then makes it return STG_E_WRITEFAULT.
HRESULT SaveText(IStream* stm, const Payload& p) {
  if (stm->Write(p.text.data(), p.text.size(), nullptr) != S_OK) return E_FAIL;
  return p.fail_save ? STG_E_WRITEFAULT : S_OK;
}

// Stat gives the whole stream's size, but when the loader has already read the class ID bytes only
// the rest arrives, so substr keeps just `read` bytes: class bytes plus "flow" give a longer
// buffer, read is 4 and text is "flow". Always answers S_OK.
HRESULT LoadText(IStream* stm, Payload* p) {
  STATSTG st;
  stm->Stat(&st);
  std::string rest(st.size, '\0');
  std::size_t read = 0;
  stm->Read(rest.data(), rest.size(), &read);
  p->text = rest.substr(0, read);
  return S_OK;
}

// Persists to streams only, and answers IPersistStream but not IPersist itself.
class StreamThing : public ComObject<StreamThing, IPersistStream>, public Payload {
 public:
  // Reports kStreamThing, the ID the saver writes ahead of the text.
  HRESULT GetClassID(CLSID* out) override {
    *out = kStreamThing;
    return S_OK;
  }
  HRESULT Load(IStream* stm) override { return LoadText(stm, this); }
  // The clear-dirty flag is ignored.
  HRESULT Save(IStream* stm, bool) override { return SaveText(stm, *this); }
};

// Persists to a storage: its text in a stream "Text".
class StorageThing : public ComObject<StorageThing, IPersistStorage> {
 public:
  HRESULT GetClassID(CLSID* out) override {
    *out = kStorageThing;
    return S_OK;
  }
  HRESULT InitNew(IStorage*) override { return S_OK; }
  // A storage without a "Text" stream fails with OpenStream's error, which is how the Unloadable
  // case makes loading fail.
  HRESULT Load(IStorage* stg) override {
    ComPtr<IStream> stm;
    const HRESULT hr = stg->OpenStream("Text", kRead, stm.put());
    return hr == S_OK ? LoadText(stm.get(), &payload) : hr;
  }
  HRESULT Save(IStorage* stg, bool same_as_load) override {
    // Refuses a save into any storage other than the load storage; the sub-storage test expects
    // S_OK, so the saver must pass true.
    if (!same_as_load) return E_UNEXPECTED;
    ComPtr<IStream> stm;
    const HRESULT hr = stg->CreateStream("Text", kCreate, stm.put());
    return hr == S_OK ? SaveText(stm.get(), payload) : hr;
  }
  Payload payload;
};

// Has both stream interfaces, each saving a text of its own.
class BothThing : public ComObject<BothThing, IPersistStream> {
 public:
  HRESULT GetClassID(CLSID* out) override {
    *out = kBothThing;
    return S_OK;
  }
  HRESULT Load(IStream*) override { return S_OK; }
  // This path writes "stream", so the saved bytes show which of the two interfaces the saver used.
  HRESULT Save(IStream* stm, bool) override { return SaveText(stm, {"stream"}); }

 protected:
  void* QueryExtraInterface(const IID& iid) override {
    // IPersistStreamInit is answered with the embedded tear-off; any other extra interface with
    // null.
    return iid == IPersistStreamInit::kIid ? &init_ : nullptr;
  }

 private:
  // Forwards QueryInterface, AddRef and Release to the outer object, so the tear-off shares its
  // identity and reference count; it lives as a member and never deletes itself.
  struct InitFace : IPersistStreamInit {
    explicit InitFace(BothThing* o) : outer(o) {}
    HRESULT QueryInterface(const IID& iid, void** out) override {
      return outer->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return outer->AddRef(); }
    ULONG Release() override { return outer->Release(); }
    HRESULT GetClassID(CLSID* out) override { return outer->GetClassID(out); }
    HRESULT Load(IStream*) override { return S_OK; }
    // Writes "init", which the preference test expects to find.
    HRESULT Save(IStream* stm, bool) override { return SaveText(stm, {"init"}); }
    HRESULT InitNew() override { return S_OK; }
    BothThing* outer;
  };
  InitFace init_{this};
};

class Persistence : public testing::Test {
 protected:
  // kForeign is given StreamThing's factory so a load of it can only fail on the allowed-class
  // check, not on creation.
  void SetUp() override {
    Register(kStreamThing, &StreamThing::CreateInstance);
    Register(kStorageThing, &StorageThing::CreateInstance);
    Register(kForeign, &StreamThing::CreateInstance);  // creatable, but never stored
    AllowStoredClass(kStreamThing);
    AllowStoredClass(kStorageThing);
    // Each test starts from an empty memory storage.
    ASSERT_EQ(CreateMemoryStorage(storage_.put()), S_OK);
  }
  void TearDown() override {
    // Revokes every registration made in SetUp so no class object outlives the test.
    for (DWORD c : cookies_) CoRevokeClassObject(c);
  }
  void Register(const CLSID& clsid, CreateFunction create) {
    auto factory = ClassFactory::Create<IClassFactory>(create);
    DWORD cookie = 0;
    // A failed ASSERT returns from this helper before the cookie is recorded, so TearDown only
    // revokes registrations that succeeded.
    ASSERT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &cookie),
              S_OK);
    cookies_.push_back(cookie);
  }
  // Reads a whole stream from its start; a missing stream records a test failure and yields an
  // empty string.
  std::string StreamBytes(IStorage* stg, const std::string& name) {
    ComPtr<IStream> stm;
    EXPECT_EQ(stg->OpenStream(name, kRead, stm.put()), S_OK);
    if (!stm) return {};
    STATSTG st;
    stm->Stat(&st);
    std::string s(st.size, '\0');
    stm->Read(s.data(), s.size(), nullptr);
    return s;
  }

  ComPtr<IStorage> storage_;
  std::vector<DWORD> cookies_;
};

// The class ID as the byte string the saver puts before a stream object's own bytes.
std::string ClassBytes(const CLSID& c) {
  const auto b = GuidToBytes(c);
  return std::string(b.begin(), b.end());
}

TEST_F(Persistence, StreamObjectRoundTripsThroughAFile) {
  const std::string path = testenv::WorkDir() + "/objects.tqdata";
  {
    // The scope releases this root, opened with STGM_SHARE_EXCLUSIVE, after Commit has written it
    // out and before the file is reopened for reading.
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path, kCreate, root.put()), S_OK);
    auto thing = StreamThing::Create<IPersistStream>();
    static_cast<StreamThing*>(thing.get())->text = "settings tree";
    ASSERT_EQ(SaveObjectToStorage(thing.get(), root.get(), "Settings"), S_OK);
    // Expected layout: class ID bytes, then exactly the bytes StreamThing wrote.
    EXPECT_EQ(StreamBytes(root.get(), "Settings"), ClassBytes(kStreamThing) + "settings tree");
    ASSERT_EQ(root->Commit(), S_OK);
  }
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, root.put()), S_OK);
  auto back = LoadObjectFromStorage(root.get(), "Settings");
  // The loaded object is a new StreamThing made by the registered factory and filled by LoadText.
  auto persist = back.As<IPersistStream>();
  ASSERT_TRUE(persist);
  CLSID clsid{};
  persist->GetClassID(&clsid);
  EXPECT_EQ(clsid, kStreamThing);
  EXPECT_EQ(static_cast<StreamThing*>(persist.get())->text, "settings tree");
}

TEST_F(Persistence, StorageObjectSitsInAStampedSubStorage) {
  auto thing = StorageThing::Create<IPersistStorage>();
  static_cast<StorageThing*>(thing.get())->payload.text = "flow";
  ASSERT_EQ(SaveObjectToStorage(thing.get(), storage_.get(), "FlowData"), S_OK);

  ComPtr<IStorage> sub;
  // The object got a sub-storage rather than a stream, stamped with its class and holding its text
  // in its own "Text" stream.
  ASSERT_EQ(storage_->OpenStorage("FlowData", kRead, sub.put()), S_OK);
  CLSID clsid{};
  ASSERT_EQ(ReadClassStg(sub.get(), &clsid), S_OK);
  EXPECT_EQ(clsid, kStorageThing);
  EXPECT_EQ(StreamBytes(sub.get(), "Text"), "flow");

  auto back = LoadObjectFromStorage(storage_.get(), "FlowData").As<IPersistStorage>();
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<StorageThing*>(back.get())->payload.text, "flow");
}

TEST_F(Persistence, StreamInitIsPreferredOverStream) {
  auto thing = BothThing::Create<IUnknown>();
  // BothThing is not registered; saving needs only its interfaces.
  ASSERT_EQ(SaveObjectToStorage(thing.get(), storage_.get(), "Both"), S_OK);
  EXPECT_EQ(StreamBytes(storage_.get(), "Both"), ClassBytes(kBothThing) + "init");
}

TEST_F(Persistence, FailedSavesReportTheFirstFailingStep) {
  auto failing = StreamThing::Create<IPersistStream>();
  static_cast<StreamThing*>(failing.get())->text = "half";
  static_cast<StreamThing*>(failing.get())->fail_save = true;
  // The object's own STG_E_WRITEFAULT is passed back unchanged.
  EXPECT_EQ(SaveObjectToStorage(failing.get(), storage_.get(), "Settings"), STG_E_WRITEFAULT);
  std::vector<STATSTG> elements;
  storage_->EnumElements(&elements);
  EXPECT_TRUE(elements.empty());  // the half-written stream is removed

  // An invalid element name fails before anything is written.
  EXPECT_EQ(SaveObjectToStorage(failing.get(), storage_.get(), "Bad:Name"), STG_E_INVALIDNAME);
  // A bare class factory has no persistence interface; the saver reports that as E_POINTER, the
  // same as a null object, where the step functions below answer E_NOINTERFACE.
  auto plain = ClassFactory::Create<IUnknown>(&StreamThing::CreateInstance);  // no IPersist
  EXPECT_EQ(SaveObjectToStorage(plain.get(), storage_.get(), "X"), E_POINTER);
  EXPECT_EQ(SaveObjectToStorage(nullptr, storage_.get(), "X"), E_POINTER);
  // None of these failures leaves an element behind.
  storage_->EnumElements(&elements);
  EXPECT_TRUE(elements.empty());
}

TEST_F(Persistence, LoadAnswersNullForWhatItMustNotCreate) {
  EXPECT_FALSE(LoadObjectFromStorage(storage_.get(), "Missing"));

  // Writes raw bytes under a name, bypassing the saver so each case holds exactly the broken data
  // it needs.
  const auto put_stream = [&](const std::string& name, const std::string& bytes) {
    ComPtr<IStream> stm;
    ASSERT_EQ(storage_->CreateStream(name, kCreate, stm.put()), S_OK);
    stm->Write(bytes.data(), bytes.size(), nullptr);
  };
  put_stream("Foreign", ClassBytes(kForeign) + "payload");  // registered, never stored
  // Only the first 10 bytes of a class ID, too short to read a class from.
  put_stream("Short", ClassBytes(kStreamThing).substr(0, 10));
  constexpr CLSID kUnregistered = MakeGuid("{3F1C2B8A-0D4E-4C61-9B7A-5E2D1C0B9A85}");
  // Allowed but given no factory, so creation is the step that fails.
  AllowStoredClass(kUnregistered);
  put_stream("Unregistered", ClassBytes(kUnregistered));
  for (const char* name : {"Foreign", "Short", "Unregistered"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(LoadObjectFromStorage(storage_.get(), name));
  }
  ComPtr<IStorage> sub;
  // A sub-storage stamped with a class that is registered but not allowed.
  ASSERT_EQ(storage_->CreateStorage("ForeignStorage", kCreate, sub.put()), S_OK);
  ASSERT_EQ(WriteClassStg(sub.get(), kForeign), S_OK);
  EXPECT_FALSE(LoadObjectFromStorage(storage_.get(), "ForeignStorage"));
  // A stored class whose load fails: its "Text" is missing.
  ComPtr<IStorage> empty;
  ASSERT_EQ(storage_->CreateStorage("Unloadable", kCreate, empty.put()), S_OK);
  ASSERT_EQ(WriteClassStg(empty.get(), kStorageThing), S_OK);
  EXPECT_FALSE(LoadObjectFromStorage(storage_.get(), "Unloadable"));

  // This class ID is reported as allowed though nothing in this file passes it to
  // AllowStoredClass.
  EXPECT_TRUE(IsStoredClassAllowed(MakeGuid("{593D0D13-F076-408C-9776-0AC0988CF86F}")));
}

// Outside the fixture: no class is registered, and these step functions need none.
TEST(PersistenceSteps, AnswerNoInterfaceForObjectsWithoutThem) {
  auto plain = ClassFactory::Create<IUnknown>(&StreamThing::CreateInstance);
  ComPtr<IStream> stm;
  ComPtr<IStorage> stg;
  ASSERT_EQ(CreateMemoryStream(stm.put()), S_OK);
  ASSERT_EQ(CreateMemoryStorage(stg.put()), S_OK);
  EXPECT_EQ(LoadPersistStream(plain.get(), stm.get()), E_NOINTERFACE);
  EXPECT_EQ(SavePersistStream(plain.get(), stm.get(), true), E_NOINTERFACE);
  EXPECT_EQ(LoadPersistStorage(plain.get(), stg.get()), E_NOINTERFACE);
  EXPECT_EQ(SavePersistStorage(plain.get(), stg.get()), E_NOINTERFACE);
  auto stream_only = StreamThing::Create<IUnknown>();
  // IPersistStream alone does not satisfy the storage step.
  EXPECT_EQ(SavePersistStorage(stream_only.get(), stg.get()), E_NOINTERFACE);
}

}  // namespace
