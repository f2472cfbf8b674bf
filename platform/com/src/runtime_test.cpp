/*
 * Tests the in-process object runtime: class objects registered inside the process, creation by
 * class id through the registry's InprocServer32 value, ProgID lookup, and counted per-thread
 * initialisation. Before each test, the RuntimeTest fixture deletes the registry file and drops
 * the thread's error info, so every case starts from an empty registry and no stale description.
 * SetServer writes a class's server path into the registry, and Create wraps CoCreateInstance.
 * Class objects registered in the process are consulted before the registry, and revoking them by
 * cookie sends later creations back to the registry.
 */
#include "com/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "com/class_factory.h"
#include "com/error_info.h"
#include "com/module.h"
#include "com/registry.h"
#include "test_interface.h"
#include "testing/test_env.h"

namespace {

// An interface with one method, so that a created object can be shown to be a Counter and a fresh
// one.
struct ICounter : IUnknown {
  static constexpr IID kIid = MakeGuid("{6E7A1C30-2B4D-4F5E-8A9B-0C1D2E3F4A51}");
  virtual LONG Next() = 0;
};

class Counter : public ComObject<Counter, ICounter> {
 public:
  // Each Counter counts on its own, so a newly created object answers 1, then 2.
  LONG Next() override { return ++n_; }

 private:
  LONG n_ = 0;
};

// No test registers a class object for kUnknownClass, so creating it always goes to the registry.
constexpr CLSID kCounterClass = MakeGuid("{6E7A1C30-2B4D-4F5E-8A9B-0C1D2E3F4A52}");
constexpr CLSID kUnknownClass = MakeGuid("{6E7A1C30-2B4D-4F5E-8A9B-0C1D2E3F4A53}");

class RuntimeTest : public ::testing::Test {
 protected:
  // Passing an error_code makes removal quietly do nothing when the registry file does not exist
  // yet.
  void SetUp() override {
    std::error_code ec;
    std::filesystem::remove(registry::RegistryPath(), ec);
    DropErrorInfo();
  }
  // Sets the unnamed default value under CLSID\{guid}\InprocServer32, which is where creation by
  // class id reads the server path; the ASSERT inside a void helper returns only from the helper
  // on failure.
  static void SetServer(const CLSID& clsid, const std::string& path) {
    ASSERT_EQ(registry::SetValue("CLSID\\" + GuidToString(clsid) + "\\InprocServer32", "", path),
              S_OK);
  }
  // Asks for IUnknown with no outer object; the EXPECT checks that a success code comes with an
  // object and a failure code with none.
  static HRESULT Create(const CLSID& clsid) {
    ComPtr<IUnknown> obj;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IUnknown::kIid, obj.put_void());
    EXPECT_EQ(SUCCEEDED(hr), obj != nullptr);
    return hr;
  }
};

// The registry names a server that cannot load, so any S_OK creation here can only come from the
// factory registered in the process.
TEST_F(RuntimeTest, ClassObjectsRegisteredInTheProcessComeFirst) {
  ComPtr<IUnknown> factory = ClassFactory::Create<IUnknown>(&Counter::CreateInstance);
  SetServer(kCounterClass, "/nonexistent/never-loaded.so");
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kCounterClass, factory.get(), CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  ComPtr<ICounter> counter = CreateComObject<ICounter>(kCounterClass);
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->Next(), 1);
  // REGCLS_MULTIPLEUSE keeps the factory registered after it has served a creation.
  EXPECT_TRUE(CreateComObject<ICounter>(kCounterClass));  // multiple use

  // Aggregation is refused; an interface the class lacks is E_NOINTERFACE.
  ComPtr<IUnknown> obj;
  // Passing the counter as the outer object asks for aggregation.
  EXPECT_EQ(
      CoCreateInstance(kCounterClass, counter.get(), CLSCTX_ALL, IUnknown::kIid, obj.put_void()),
      CLASS_E_NOAGGREGATION);
  EXPECT_EQ(
      CoCreateInstance(kCounterClass, nullptr, CLSCTX_ALL, IClassFactory::kIid, obj.put_void()),
      E_NOINTERFACE);
  EXPECT_FALSE(obj);

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  // A cookie works once: after the first revoke, the same cookie is unknown.
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  // Now the registry's server is asked for, and it does not load.
  EXPECT_EQ(Create(kCounterClass), CO_E_DLLNOTFOUND);
  // A failed load records error info whose description names the path that was tried.
  const auto info = GetErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_NE(info->description.find("/nonexistent/never-loaded.so"), std::string::npos);
}

// After one creation the REGCLS_SINGLEUSE class object is no longer offered, and with no registry
// entry the second creation is REGDB_E_CLASSNOTREG; the used cookie can still be revoked.
TEST_F(RuntimeTest, SingleUseClassObjectServesOnce) {
  ComPtr<IUnknown> factory = ClassFactory::Create<IUnknown>(&Counter::CreateInstance);
  DWORD cookie = 0;
  ASSERT_EQ(
      CoRegisterClassObject(kCounterClass, factory.get(), CLSCTX_ALL, REGCLS_SINGLEUSE, &cookie),
      S_OK);
  EXPECT_EQ(Create(kCounterClass), S_OK);
  EXPECT_EQ(Create(kCounterClass), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(RuntimeTest, RegisterClassObjectsServesAModulesClasses) {
  const std::vector<ClassEntry> classes = {
      ClassEntry{kCounterClass, "", "", "counter", &Counter::CreateInstance}};
  // One cookie per entry; revoking them all leaves the class unserved, so the final creation
  // fails.
  const std::vector<DWORD> cookies = RegisterClassObjects(classes);
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_TRUE(CreateComObject<ICounter>(kCounterClass));
  for (DWORD c : cookies) EXPECT_EQ(CoRevokeClassObject(c), S_OK);
  EXPECT_FALSE(CreateComObject<ICounter>(kCounterClass));
}

// Walks the failure codes in turn: not registered, a library without the expected exports, a file
// that is not a loadable module, and an empty path, which counts as not registered.
TEST_F(RuntimeTest, ErrorsOfCreationByClsid) {
  EXPECT_EQ(Create(kUnknownClass), REGDB_E_CLASSNOTREG);

  SetServer(kUnknownClass, TESSARON_TEST_NO_EXPORTS);
  EXPECT_EQ(Create(kUnknownClass), CO_E_ERRORINDLL);

  const std::string not_a_module = testenv::WriteFile("not_a_module.so", "plain text\n");
  SetServer(kUnknownClass, not_a_module);
  EXPECT_EQ(Create(kUnknownClass), CO_E_DLLNOTFOUND);

  SetServer(kUnknownClass, "");
  EXPECT_EQ(Create(kUnknownClass), REGDB_E_CLASSNOTREG);

  // A server named relative to the working folder (or the library search path) is never
  // loaded, even when such a file is there.
  std::filesystem::copy_file(TESSARON_TEST_MODULE, testenv::WorkDir() + "/server.so");
  // Relative paths are refused with REGDB_E_INVALIDVALUE before any load is tried.
  for (const char* relative : {"./server.so", "server.so"}) {
    SetServer(kUnknownClass, relative);
    EXPECT_EQ(Create(kUnknownClass), REGDB_E_INVALIDVALUE) << relative;
  }

  // The test server knows only its own class.
  SetServer(kUnknownClass, TESSARON_TEST_MODULE);
  // The test server module loads but serves only its own class id.
  EXPECT_EQ(Create(kUnknownClass), CLASS_E_CLASSNOTAVAILABLE);

  // A registry file with an unterminated section header makes both creation and ProgID lookup
  // report REGDB_E_READREGDB.
  testenv::WriteFile("registry", "[CLSID\n");
  EXPECT_EQ(Create(kUnknownClass), REGDB_E_READREGDB);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID("Any.Thing", &clsid), REGDB_E_READREGDB);
}

// While the registry is unchanged, repeated CoGetClassObject calls return the same factory
// pointer; once the file is rewritten, the next creation reads the new server path.
TEST_F(RuntimeTest, AServedClassObjectIsKeptUntilTheRegistryChanges) {
  ASSERT_EQ(testenv::RegisterModule(TESSARON_TEST_MODULE), S_OK);
  ComPtr<IClassFactory> first, again;
  ASSERT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_ALL, IClassFactory::kIid, first.put_void()),
            S_OK);
  ASSERT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_ALL, IClassFactory::kIid, again.put_void()),
            S_OK);
  EXPECT_EQ(first.get(), again.get());
  // Another program names another server for the class: the next creation follows the file.
  testenv::WriteFile("registry", "[CLSID\\" + GuidToString(CLSID_TestObject) +
                                     "\\InprocServer32]\n@=\"/nonexistent/moved.so\"\n");
  EXPECT_EQ(Create(CLSID_TestObject), CO_E_DLLNOTFOUND);
  // Registering the module again restores the entry, and creation succeeds.
  ASSERT_EQ(testenv::RegisterModule(TESSARON_TEST_MODULE), S_OK);
  EXPECT_EQ(Create(CLSID_TestObject), S_OK);
}

// Lookup ignores case ("lib.counter.1" finds "Lib.Counter.1"); missing, empty or backslashed names
// give CO_E_CLASSSTRING, and a stored value that is not a GUID gives REGDB_E_INVALIDVALUE.
TEST_F(RuntimeTest, ClsidFromProgId) {
  ASSERT_EQ(registry::SetValue("Lib.Counter.1\\CLSID", "", GuidToString(kCounterClass)), S_OK);
  ASSERT_EQ(registry::SetValue("Lib.Broken\\CLSID", "", "not a guid"), S_OK);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID("lib.counter.1", &clsid), S_OK);
  EXPECT_EQ(clsid, kCounterClass);
  EXPECT_EQ(CLSIDFromProgID("Lib.Missing", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID("", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID("Lib\\Counter", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID("Lib.Broken", &clsid), REGDB_E_INVALIDVALUE);
}

// Each extra initialise returns S_FALSE and is matched by one uninitialise; the initialisation
// from the test main remains, so creation still reaches the registry lookup.
TEST_F(RuntimeTest, InitialisationIsCounted) {
  EXPECT_EQ(CoInitialize(), S_FALSE);  // the test main initialised already
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(Create(kUnknownClass), REGDB_E_CLASSNOTREG);  // still initialised once
  EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

// Initialisation is per thread: a new thread gets CO_E_NOTINITIALIZED until it calls CoInitialize,
// and after that it reaches the registry lookup.
TEST(RuntimeUninitialised, OtherThreadsMustInitialise) {
  HRESULT before = S_OK, after = S_OK;
  std::thread([&] {
    ComPtr<IUnknown> obj;
    before = CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IUnknown::kIid, obj.put_void());
    CoInitialize();
    after = CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IUnknown::kIid, obj.put_void());
    CoUninitialize();
  }).join();
  EXPECT_EQ(before, CO_E_NOTINITIALIZED);
  EXPECT_EQ(after, REGDB_E_CLASSNOTREG);
}

}  // namespace
