// The shell services on their hot paths: commands run by name through the command router
// (from C++ and as a page script calls it), and key lookups in a loaded language document.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/collection.h"
#include "base/commander.h"
#include "base/type_library.h"
#include "com/object.h"
#include "com/runtime.h"
#include "xml/document.h"

namespace {

constexpr int kCommands = 100000;
constexpr int kLookups = 100000;
constexpr int kKeys = 500;

class CountingHandler : public ComObject<CountingHandler, ICommandHandler> {
 public:
  HRESULT Execute(LONG id, const std::string&, ICollection*, const Variant&, Variant* result,
                  VARIANT_BOOL*) override {
    sum += id;
    *result = Variant::I2(0);
    return S_OK;
  }
  long long sum = 0;
};

// A router holding the program's 58 commands of one category.
struct Router {
  Router() {
    commander->RegisterCategory("Application");
    for (int i = 0; i < 58; ++i) {
      names.push_back("ApplicationCommand" + std::to_string(i));
      commander->RegisterCommand(names.back(), "Application", i + 1, handler.get());
    }
  }
  ComPtr<CountingHandler> handler = new CountingHandler;
  ComPtr<ICommander> commander = CreateComObject<ICommander>(base::kClsidCommander);
  std::vector<std::string> names;
};

void BM_CommandsFromCpp(benchmark::State& state) {
  Router router;
  auto params = CreateComObject<ICollection>(base::kClsidCollection);
  params->Add("", Variant("ContinuousQ"));
  for (auto _ : state) {
    for (int i = 0; i < kCommands; ++i) {
      router.commander->Execute(router.names[i % router.names.size()], params.get(), nullptr);
    }
  }
  benchmark::DoNotOptimize(router.handler->sum);
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_CommandsFromCpp)->Unit(benchmark::kMillisecond);

// As a page script calls it: Execute(name, parameter) by dispatch identifier, the
// parameters gathered into a new collection for every command.
void BM_CommandsFromScript(benchmark::State& state) {
  Router router;
  DISPID execute = 0;
  router.commander->GetIDsOfNames("Execute", &execute);
  std::vector<std::vector<Variant>> calls;
  for (const auto& name : router.names) calls.push_back({Variant(name), Variant("ContinuousQ")});
  for (auto _ : state) {
    for (int i = 0; i < kCommands; ++i) {
      std::vector<Variant>& args = calls[i % calls.size()];
      router.commander->Invoke(execute, DISPATCH_METHOD, args, nullptr);
    }
  }
  benchmark::DoNotOptimize(router.handler->sum);
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_CommandsFromScript)->Unit(benchmark::kMillisecond);

// A language document of 500 keys in its "Errors" section, read as the program reads texts:
// the root, the section, the key, its text.
void BM_LanguageKeyLookups(benchmark::State& state) {
  std::string text = "<?xml version=\"1.0\"?>\n<root>\n<Messages/>\n<Errors>\n";
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) {
    keys.push_back("ErrorKey" + std::to_string(i));
    text += "<" + keys.back() + ">The text of error " + std::to_string(i) + " with %1</" +
            keys.back() + ">\n";
  }
  text += "</Errors>\n</root>\n";
  xml::Document doc;
  if (!doc.LoadFromBytes(text)) state.SkipWithError(doc.error().c_str());
  std::size_t length = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      length += doc.Root().FirstChild("Errors").FirstChild(keys[(i * 7) % kKeys]).Text().size();
    }
  }
  benchmark::DoNotOptimize(length);
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_LanguageKeyLookups)->Unit(benchmark::kMillisecond);

}  // namespace
