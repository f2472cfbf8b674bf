// A page script's calls on its named objects: what is called, and the clear errors for what
// a page may get wrong.
#include "ui/script_call.h"

#include <gtest/gtest.h>

#include <map>

#include "com/error_info.h"
#include "com/object.h"

namespace {

// A test interface whose members are reached by name through the dispatch table below.
struct ICounter : IDispatch {
  static constexpr IID kIid = MakeGuid("{0E5D7C2A-61B4-4F0E-9C3A-7B2D1E4F5A60}");
  virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
  virtual HRESULT get_Total(LONG* out) = 0;
  virtual HRESULT put_Total(LONG total) = 0;
  virtual HRESULT Forget() = 0;
};

// The page's objects: a map that a member can empty while it is being called.
class Objects : public ui::ScriptObjects {
 public:
  // An exact lookup in a std::map, so object names match case-sensitively, while member names
  // match ignoring case.
  ComPtr<IDispatch> Find(std::string_view name) override {
    const auto it = map.find(std::string(name));
    return it == map.end() ? nullptr : it->second;
  }
  std::map<std::string, ComPtr<IDispatch>> map;
};

class Counter : public DualObject<Counter, ICounter> {
 public:
  // alive_ lets a test see when the last reference goes away.
  Counter(Objects* objects, bool* alive) : objects_(objects), alive_(alive) { *alive_ = true; }
  ~Counter() override { *alive_ = false; }
  HRESULT Add(LONG a, LONG b, LONG* sum) override {
    // Add also adds into the total, so a failed Add that still ran would change what Total reads.
    total_ += a + b;
    *sum = a + b;
    return S_OK;
  }
  HRESULT get_Total(LONG* out) override {
    *out = total_;
    return S_OK;
  }
  HRESULT put_Total(LONG total) override {
    total_ = total;
    return S_OK;
  }
  // Drops the page's only reference to this object, then goes on using it.
  HRESULT Forget() override {
    objects_->map.clear();
    total_ = -1;
    // With no reference held by the call, the object would already be destroyed after the clear
    // and alive_ would be false. S_OK shows the call's reference kept it.
    return *alive_ ? S_OK : E_UNEXPECTED;
  }

 private:
  Objects* objects_;
  bool* alive_;
  LONG total_ = 0;
};

const DispatchTable<ICounter>& GetDispatchTable(ICounter*) {
  // The Total getter and setter share id 2, so the flags alone choose between them.
  static const DispatchTable<ICounter> table{
      DispMethod<&ICounter::Add>("Add", 1), DispGet<&ICounter::get_Total>("Total", 2),
      DispPut<&ICounter::put_Total>("Total", 2), DispMethod<&ICounter::Forget>("Forget", 3)};
  return table;
}

class ScriptCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's pointer and the map each hold a reference.
    counter_ = Counter::Create(objects_.get(), &alive_);
    objects_->map["Counter"] = counter_.As<IDispatch>();
  }
  std::shared_ptr<Objects> objects_ = std::make_shared<Objects>();
  bool alive_ = false;
  ComPtr<ICounter> counter_;
};

TEST_F(ScriptCallTest, CallsMembersByNameIgnoringCase) {
  ui::PageScript page("file:///Resources/a.htm", objects_);
  Variant sum;
  // The text "3" is converted to a LONG by the dispatch layer, so the sum is 5.
  ASSERT_EQ(page.Call("Counter", "add", {Variant(LONG{2}), Variant("3")}, &sum), S_OK);
  EXPECT_EQ(sum, Variant(LONG{5}));
  // The double 40.0 is stored through a LONG property, so Total reads back LONG 40.
  ASSERT_EQ(page.Put("Counter", "Total", Variant(40.0)), S_OK);
  Variant total;
  ASSERT_EQ(page.Get("Counter", "TOTAL", &total), S_OK);
  EXPECT_EQ(total, Variant(LONG{40}));
}

TEST_F(ScriptCallTest, WhatAPageGetsWrongIsAClearErrorAndChangesNothing) {
  ui::PageScript page("file:///Resources/a.htm", objects_);
  ASSERT_EQ(page.Put("Counter", "Total", Variant(LONG{7})), S_OK);
  ComPtr<IDispatch> other;  // an object where a number is expected
  struct Case {
    const char* what;
    const char* object;
    const char* member;
    std::vector<Variant> args;
    HRESULT hr;
    const char* reason;
  };
  const Case cases[] = {
      {"object not in the map", "Commander", "Add", {}, DISP_E_UNKNOWNNAME, "no script object"},
      {"member the object lacks", "Counter", "Subtract", {}, DISP_E_UNKNOWNNAME, "no member"},
      {"too few parameters",
       "Counter",
       "Add",
       {Variant(LONG{1})},
       DISP_E_BADPARAMCOUNT,
       "parameters"},
      {"too many parameters",
       "Counter",
       "Add",
       {Variant(LONG{1}), Variant(LONG{2}), Variant(LONG{3})},
       DISP_E_BADPARAMCOUNT,
       "parameters"},
      {"text that is no number",
       "Counter",
       "Add",
       {Variant("two"), Variant(LONG{2})},
       DISP_E_TYPEMISMATCH,
       "wrong type"},
      {"object for a number",
       "Counter",
       "Add",
       {Variant(counter_.As<IDispatch>().get()), Variant(LONG{2})},
       DISP_E_TYPEMISMATCH,
       "wrong type"},
  };
  for (const Case& c : cases) {
    // Stale info is set before each case, so a match below must come from this call's own
    // description.
    SetErrorInfo({IID{}, "", "left over from before"});
    EXPECT_EQ(page.Call(c.object, c.member, c.args), c.hr) << c.what;
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info) << c.what;
    EXPECT_NE(info->description.find(c.reason), std::string::npos)
        << c.what << ": " << info->description;
  }
  Variant total;
  ASSERT_EQ(page.Get("Counter", "Total", &total), S_OK);
  // Still 7, so no failed case ran Add.
  EXPECT_EQ(total, Variant(LONG{7}));
  // No page is shown, so Forget is never called.
  EXPECT_EQ(ui::PageScript().Call("Counter", "Forget"), E_UNEXPECTED);
}

TEST_F(ScriptCallTest, AnObjectDroppedByItsOwnCallLivesUntilTheCallReturns) {
  ui::PageScript page("file:///Resources/a.htm", objects_);
  // The only remaining reference is in the map. Forget's clearing of the map would destroy the
  // object while it is still running if the call held none.
  counter_ = nullptr;  // the map holds the only reference
  ASSERT_TRUE(alive_);
  EXPECT_EQ(page.Call("Counter", "Forget"), S_OK);
  // The object is gone once the call has returned and released its reference.
  EXPECT_FALSE(alive_);
  // The map is now empty, so the object is unknown.
  EXPECT_EQ(page.Call("Counter", "Forget"), DISP_E_UNKNOWNNAME);
}

}  // namespace
