// Helpers shared by the session tests: sessions made the way the program makes them, a
// series table, a recording view and a class made uncreatable for one test.
#pragma once

#include <gtest/gtest.h>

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
using tessaronlib::testing::ResultsOf;
using tessaronlib::testing::SourceInfo;
using tessaronlib::testing::SourceNames;
using tessaronlib::testing::SourceSession;
using tessaronlib::testing::Table;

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

// The program's settings with a session list, and sessions created through it.
struct SessionFixture : ::testing::Test {
  SessionFixture() { list.SetSettings(program.get()); }
  CSession& NewSession(SessionView* view = nullptr) {
    return *list.CreateSession(nullptr, "/tmp/Temp/", view);
  }
  ComPtr<ICollection> Columns() { return Child(program.get(), "Columns"); }

  ComPtr<ICollection> program = NewCollection();
  CSessionList list;
};

// A view that records what the session told it.
struct RecordingView : SessionView {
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
