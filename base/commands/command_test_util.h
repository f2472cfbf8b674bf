// Helpers of the shell-service tests: a command handler that records what it runs, and a
// router with one category of commands bound to it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/commander.h"
#include "base/type_library.h"
#include "com/object.h"
#include "com/runtime.h"

namespace testenv {

class RecordingHandler : public ComObject<RecordingHandler, ICommandHandler> {
 public:
  struct Call {
    LONG id;
    std::string name;
    std::vector<std::string> parameters;  // as texts
    friend bool operator==(const Call&, const Call&) = default;
  };

  HRESULT Execute(LONG id, const std::string& name, ICollection* parameters, const Variant&,
                  Variant* result, VARIANT_BOOL* handled) override {
    Call call{id, name, {}};
    LONG count = 0;
    parameters->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      Variant v;
      parameters->get_Item(Variant(i), &v);
      std::string text;
      VariantToString(v, &text);
      call.parameters.push_back(text);
    }
    calls.push_back(std::move(call));
    if (on_execute) on_execute(name);
    *handled = handled_answer;
    *result = Variant::I2(0);
    return S_OK;
  }

  std::vector<Call> calls;
  std::function<void(const std::string&)> on_execute;  // runs inside the command
  VARIANT_BOOL handled_answer = VARIANT_TRUE;
};

inline std::ostream& operator<<(std::ostream& os, const RecordingHandler::Call& c) {
  os << c.id << " " << c.name << "(";
  for (const auto& p : c.parameters) os << "\"" << p << "\" ";
  return os << ")";
}

// A Base::Commander with the category "Application" holding `names`, bound to `handler`
// with the identifiers 1, 2, ... in order.
inline ComPtr<ICommander> MakeCommander(ICommandHandler* handler,
                                        const std::vector<std::string>& names) {
  auto commander = CreateComObject<ICommander>(base::kClsidCommander);
  EXPECT_TRUE(commander);
  EXPECT_EQ(commander->RegisterCategory("Application"), S_OK);
  LONG id = 0;
  for (const auto& name : names) {
    EXPECT_EQ(commander->RegisterCommand(name, "Application", ++id, handler), S_OK);
  }
  return commander;
}

}  // namespace testenv
