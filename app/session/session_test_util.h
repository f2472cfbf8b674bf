// Helpers shared by the session tests: sessions made the way the program makes them, a
// series table, a recording view and a class made uncreatable for one test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysisdata/analysis_data_test_util.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "session/session.h"
#include "session/session_list.h"

namespace tessaron::testing {

using namespace base_calls;

// Tables of plain values and the pages' sources, as the pages' own tests build and read
// them.
using tessaronlib::testing::Col;
using tessaronlib::testing::Table;
using testenv::ResultsOf;
using testenv::SourceInfo;
using testenv::SourceNames;
using testenv::SourceSession;
using testenv::Values;

// A series of `rows` rows a quarter of an hour apart from `start` (days): "Time", "Stage"
// (m) and "VelocityX" (m/s).
inline ComPtr<ISampleTable> Series(LONG rows, double start = 40000.0) {
  std::vector<double> time, stage, velocity;
  for (LONG r = 0; r < rows; ++r) {
    time.push_back(start + r / 96.0);
    stage.push_back(1.0 + 0.01 * r);
    velocity.push_back(0.5 + 0.001 * r);
  }
  return Table({{"Time", "", "VariantDate", time},
                {"Stage", "m", "DOUBLE", stage},
                {"VelocityX", "m/s", "DOUBLE", velocity}});
}

inline ComPtr<ICollection> NewCollection() { return Create<ICollection>(base::kClsidCollection); }

inline std::string Text(const Variant& v) {
  std::string s;
  EXPECT_EQ(VariantToString(v, &s), S_OK);
  return s;
}

inline double Number(const Variant& v) {
  double d = 0;
  EXPECT_EQ(VariantToDouble(v, &d), S_OK);
  return d;
}

// Language texts of the keys the workflow asks for, each different from its key.
struct FakeTexts : LanguageTexts {
  std::string GetString(const std::string& key) const override {
    const auto it = texts.find(key);
    return it == texts.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> texts = {{"StageArea", "Stage and area"},
                                              {"ContinuousQ", "Continuous data"},
                                              {"InstantaneousQ", "Measurements"},
                                              {"GeometryType", "Channel"},
                                              {"Irregular", "Surveyed section"},
                                              {"Trapezoid", "Trapezoidal"},
                                              {"Round", "Circular"},
                                              {"Ellipse", "Elliptical"},
                                              {"None", "none"}};
};

// The program's settings with a session list, and sessions created through it.
struct SessionFixture : ::testing::Test {
  SessionFixture() { list.SetSettings(program.get()); }
  CSession& NewSession(SessionView* view = nullptr, const LanguageTexts* texts = nullptr) {
    return *list.CreateSession(texts, "/tmp/Temp/", view);
  }
  ComPtr<ICollection> Columns() { return Child(program.get(), "Columns"); }

  ComPtr<ICollection> program = NewCollection();
  CSessionList list;
};

// The "Status" of the page's child in the step status; nullopt when it has none.
inline std::optional<LONG> StepState(CSession& session, const std::string& page) {
  ComPtr<ICollection> child = FindChild(session.GetStepStatus().get(), Variant(page));
  const Variant status = child ? Peek(child.get(), Variant("Status")) : Variant();
  if (status.IsEmpty()) return std::nullopt;
  LONG value = 0;
  EXPECT_EQ(VariantToLong(status, &value), S_OK);
  return value;
}

// The page's messages in the step status, each as its items in order ("Status=1
// ErrorCode=Step1NoDataFound Command=OpenFile Stage-Area Param1=...").
inline std::vector<std::string> StepMessages(CSession& session, const std::string& page) {
  std::vector<std::string> messages;
  ComPtr<ICollection> child = FindChild(session.GetStepStatus().get(), Variant(page));
  if (!child) return messages;
  for (const auto& message : Children(child.get())) {
    std::string text;
    for (LONG i = 0; i < ItemCount(message.get()); ++i) {
      if (!text.empty()) text += " ";
      text += ItemName(message.get(), i) + "=" + Text(Peek(message.get(), Variant(i)));
    }
    messages.push_back(text);
  }
  return messages;
}

// The keys of a collection's children, in order.
inline std::vector<std::string> ChildNames(ICollection* c) {
  std::vector<std::string> names;
  for (LONG i = 0; i < ItemCount(c); ++i) {
    if (FindChild(c, Variant(i))) names.push_back(ItemName(c, i));
  }
  return names;
}

// Sets the channel to a trapezoid and switches its source on, as the geometry dialog does.
inline void UseTrapezoid(CSession& session, double top, double bottom, double depth) {
  ComPtr<IFlowData> flow = session.GetFlowData();
  Check<IFlowData>(flow->put_GeometryType(1));
  Check<IFlowData>(flow->put_TrapezoidTop(top));
  Check<IFlowData>(flow->put_TrapezoidBottom(bottom));
  Check<IFlowData>(flow->put_TrapezoidDepth(depth));
  session.UpdatePage("Stage-Area");
  auto page = session.GetPage("Stage-Area");
  LONG index = -1;
  Check<IAnalysisData>(page->SourceIndex("_stagearea_geometry_", &index));
  Check<IAnalysisData>(page->put_UseSource(index, VARIANT_TRUE));
  session.UpdatePage("Stage-Area");
}

// A view that records what the session told it.
struct RecordingView final : SessionView {
  ~RecordingView() { DetachFromSession(); }
  void RequestClose() override { ++close_requests; }
  void SetTitle(const std::string& text) override { title = text; }
  int close_requests = 0;
  std::string title;
};

// While it lives, `clsid` cannot be created in this process: its class object is one that
// makes no objects.
class UncreatableClass {
 public:
  explicit UncreatableClass(const CLSID& clsid) {
    auto blocker = NewCollection();
    EXPECT_EQ(CoRegisterClassObject(clsid, blocker.get(), CLSCTX_ALL, REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
  }
  ~UncreatableClass() { CoRevokeClassObject(cookie_); }
  UncreatableClass(const UncreatableClass&) = delete;
  UncreatableClass& operator=(const UncreatableClass&) = delete;

 private:
  DWORD cookie_ = 0;
};

}  // namespace tessaron::testing
