// The test server module end to end: registered by the regsvr tool into the test's registry,
// created by CLSID, called early and late bound, unregistered again.
#include "com/module.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

#include "com/error_info.h"
#include "com/registry.h"
#include "com/runtime.h"
#include "test_interface.h"

// Passed to posix_spawn so regsvr runs with this process's environment.
extern char** environ;

namespace {

// Runs regsvr with `args` and answers its exit code.
int RunRegsvr(std::vector<std::string> args) {
  // argv[0] is the regsvr path, which posix_spawn also uses as the program to run.
  args.insert(args.begin(), TESSARON_REGSVR);
  std::vector<char*> argv;
  // The strings in args outlive the child's start, so pointing argv into them is enough.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A spawn failure, a wait failure or an exit by signal each give -1, which no exit status
  // equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Get(const std::string& key, const std::string& name = "") {
  std::string v;
  // A missing value fails the test here, naming the key, and the empty string is still returned.
  EXPECT_EQ(registry::GetValue(key, name, &v), S_OK) << key;
  return v;
}

class ModuleTest : public ::testing::Test {
 protected:
  // Every test starts from an empty registry with the test module freshly registered.
  void SetUp() override {
    std::error_code ec;
    std::filesystem::remove(registry::RegistryPath(), ec);
    ASSERT_EQ(RunRegsvr({TESSARON_TEST_MODULE}), 0);
  }
};

TEST_F(ModuleTest, RegistrationWritesTheClassProgIdsAndTypeLibrary) {
  // Canonical, because registration writes the module's resolved path.
  const std::string module = std::filesystem::canonical(TESSARON_TEST_MODULE).string();
  const std::string clsid = GuidToString(CLSID_TestObject);
  const std::string key = "CLSID\\" + clsid;
  EXPECT_EQ(Get(key), "COM test object");
  EXPECT_EQ(Get(key + "\\InprocServer32"), module);
  EXPECT_EQ(Get(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Get(key + "\\ProgID"), "ComTest.TestObject.1");
  EXPECT_EQ(Get(key + "\\VersionIndependentProgID"), "ComTest.TestObject");
  EXPECT_EQ(Get(key + "\\TypeLib"), GuidToString(LIBID_TestLib));
  EXPECT_EQ(Get("ComTest.TestObject.1\\CLSID"), clsid);
  EXPECT_EQ(Get("ComTest.TestObject\\CLSID"), clsid);
  EXPECT_EQ(Get("ComTest.TestObject\\CurVer"), "ComTest.TestObject.1");
  const std::string lib = "TypeLib\\" + GuidToString(LIBID_TestLib) + "\\1.0";
  EXPECT_EQ(Get(lib), "ComTest");
  // The library's file is stored under locale 0 and the linux64 platform key.
  EXPECT_EQ(Get(lib + "\\0\\linux64"), module);

  CLSID found;
  // The version-independent ProgID resolves through its CLSID value.
  ASSERT_EQ(CLSIDFromProgID("ComTest.TestObject", &found), S_OK);
  EXPECT_EQ(found, CLSID_TestObject);
}

TEST_F(ModuleTest, CreatedByClsidAndCalledThroughItsInterface) {
  ComPtr<ITestObject> obj;
  ASSERT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, ITestObject::kIid,
                             obj.put_void()),
            S_OK);
  ASSERT_EQ(obj->put_Name("gauge 7"), S_OK);
  std::string name;
  ASSERT_EQ(obj->get_Name(&name), S_OK);
  EXPECT_EQ(name, "gauge 7");
  double sum = 0;
  ASSERT_EQ(obj->Add(2, 0.5, &sum), S_OK);
  EXPECT_EQ(sum, 2.5);
  LONG rem = 0, quot = 0;
  // 17 divided by 5 gives remainder 2 and quotient 3, in that parameter order.
  ASSERT_EQ(obj->Divide(17, 5, &rem, &quot), S_OK);
  EXPECT_EQ(rem, 2);
  EXPECT_EQ(quot, 3);

  // Errors travel from the module with their information.
  try {
    // Check throws a ComError built from the error record the module set, so its iid and
    // description come from the failing call.
    Check<ITestObject>(obj->Fail());
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr(), E_INVALIDARG);
    EXPECT_EQ(e.iid(), ITestObject::kIid);
    EXPECT_EQ(e.description(), "nothing to fail with");
  }
  EXPECT_TRUE(CreateComObject<ITestObject>(CLSID_TestObject));
}

TEST_F(ModuleTest, CalledThroughIDispatchByNameAndByDispid) {
  ComPtr<IDispatch> obj = CreateComObject<IDispatch>(CLSID_TestObject);
  ASSERT_TRUE(obj);

  std::vector<Variant> put = {Variant("station")};
  // Name lookup ignores case: "NAME" finds the Name property, which DISPID 1 then reads back.
  ASSERT_EQ(InvokeByName(obj.get(), "NAME", DISPATCH_PROPERTYPUT, put, nullptr), S_OK);
  Variant result;
  ASSERT_EQ(obj->Invoke(1, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_TRUE(result == Variant("station"));

  // Arguments convert to the parameter types; the trailing out parameter is the result.
  std::vector<Variant> add = {Variant("40"), Variant(true)};
  ASSERT_EQ(InvokeByName(obj.get(), "add", DISPATCH_METHOD, add, &result), S_OK);
  EXPECT_TRUE(result == Variant(39.0));
  DISPID id = 0;
  ASSERT_EQ(obj->GetIDsOfNames("Divide", &id), S_OK);
  EXPECT_EQ(id, 3);
  // An earlier out parameter is written back into its argument slot.
  std::vector<Variant> divide = {Variant(-17.9), Variant::I2(5), Variant()};
  ASSERT_EQ(obj->Invoke(id, DISPATCH_METHOD, divide, &result), S_OK);
  EXPECT_TRUE(result == Variant(-3));
  EXPECT_TRUE(divide[2] == Variant(-2));

  // An interface pointer in, and out again as a dispatch variant.
  ComPtr<IDispatch> peer = CreateComObject<IDispatch>(CLSID_TestObject);
  std::vector<Variant> putref = {Variant(peer.get())};
  // PROPERTYPUTREF stores the peer at DISPID 4.
  ASSERT_EQ(obj->Invoke(4, DISPATCH_PROPERTYPUTREF, putref, nullptr), S_OK);
  ASSERT_EQ(InvokeByName(obj.get(), "Peer", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  // The stored pointer comes back as a VT_DISPATCH variant holding the same object.
  EXPECT_EQ(result.vt(), VT_DISPATCH);
  EXPECT_EQ(result.pdispVal(), peer.get());
  // A plain put reaches the putref member, as script assignments do; empty clears it.
  std::vector<Variant> clear = {Variant()};
  ASSERT_EQ(obj->Invoke(4, DISPATCH_PROPERTYPUT, clear, nullptr), S_OK);
  ASSERT_EQ(obj->Invoke(4, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.vt(), VT_DISPATCH);
  // An empty variant sets a null peer, which reads back as a null VT_DISPATCH.
  EXPECT_EQ(result.pdispVal(), nullptr);

  // Failures of the late-bound call.
  std::vector<Variant> bad = {Variant("forty"), Variant(1)};
  // "forty" is not a number, so conversion fails with a type mismatch.
  EXPECT_EQ(obj->Invoke(2, DISPATCH_METHOD, bad, &result), DISP_E_TYPEMISMATCH);
  std::vector<Variant> one = {Variant(1)};
  // Add needs two arguments, so one argument is the wrong count.
  EXPECT_EQ(obj->Invoke(2, DISPATCH_METHOD, one, &result), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(obj->Invoke(99, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);
  // Add is a method only, so a put on its DISPID finds no member.
  EXPECT_EQ(obj->Invoke(2, DISPATCH_PROPERTYPUT, add, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(InvokeByName(obj.get(), "Subtract", DISPATCH_METHOD, {}, &result), DISP_E_UNKNOWNNAME);
  // DISPID 5 fails with E_INVALIDARG and leaves an error record whose source is the
  // version-independent ProgID.
  EXPECT_EQ(obj->Invoke(5, DISPATCH_METHOD, {}, nullptr), E_INVALIDARG);
  const auto info = GetErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->source, "ComTest.TestObject");
}

TEST_F(ModuleTest, UnregisteredClassNoLongerCreates) {
  // Unregistering through regsvr removes the class, so creation answers REGDB_E_CLASSNOTREG.
  ASSERT_EQ(RunRegsvr({"-u", TESSARON_TEST_MODULE}), 0);
  ComPtr<IUnknown> obj;
  EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_ALL, IUnknown::kIid, obj.put_void()),
            REGDB_E_CLASSNOTREG);
  std::vector<std::string> keys;
  // Top-level keys may remain, but none may keep a subkey.
  ASSERT_EQ(registry::SubKeys("", &keys), S_OK);
  for (const auto& k : keys) {
    std::vector<std::string> sub;
    registry::SubKeys(k, &sub);
    EXPECT_TRUE(sub.empty()) << k << " keeps " << sub.size() << " keys";
  }
  CLSID found;
  // The removed ProgID is no longer a valid class string.
  EXPECT_EQ(CLSIDFromProgID("ComTest.TestObject.1", &found), CO_E_CLASSSTRING);
  EXPECT_EQ(RunRegsvr({"-u", TESSARON_TEST_MODULE}), 0);  // again: nothing to remove
}

TEST(Regsvr, FailsClearlyOnBadModules) {
  // regsvr exits 1 for a module without the expected exports or a missing file, and 2 for no
  // arguments or an unknown option.
  EXPECT_EQ(RunRegsvr({TESSARON_TEST_NO_EXPORTS}), 1);
  EXPECT_EQ(RunRegsvr({"/nonexistent/module.so"}), 1);
  EXPECT_EQ(RunRegsvr({}), 2);
  EXPECT_EQ(RunRegsvr({"-x", TESSARON_TEST_MODULE}), 2);
}

TEST(ComModule, ServesItsClassesAndTracksLiveObjects) {
  // A module with one unnamed class, no type library and no anchor.
  ComModule module({ClassEntry{CLSID_TestObject, "", "", "", nullptr}}, std::nullopt, nullptr);
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(module.GetClassObject(CLSID_TestObject, IClassFactory::kIid, factory.put_void()), S_OK);
  // The factory just handed out is a live object.
  EXPECT_EQ(module.CanUnloadNow(), S_FALSE);  // the factory is alive
  ComPtr<IUnknown> none;
  EXPECT_EQ(module.GetClassObject(GUID_NULL, IClassFactory::kIid, none.put_void()),
            CLASS_E_CLASSNOTAVAILABLE);
  factory = nullptr;
  EXPECT_EQ(module.CanUnloadNow(), S_OK);
  // A null anchor gives no path, so registration fails before writing anything.
  EXPECT_EQ(module.RegisterServer(), E_UNEXPECTED);  // no anchor: no file to name
}

}  // namespace
