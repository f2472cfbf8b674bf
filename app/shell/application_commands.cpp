// The command table of the category "Application" and the Application's Execute, which the
// command router calls for each of them.
#include "shell/application_object.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>

#include "com/error_info.h"
#include "common/base_calls.h"
#include "shell/command_table.h"
#include "shell/commands/source_commands.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace tessaron {
namespace {

constexpr char kCategory[] = "Application";

// It does nothing, so Execute reports the command handled and only refreshes the frame.
void NoOperation(Application&, const CommandParameters&, VARIANT_BOOL*) {}

template <SiteCommand kCommand>
void RunInSiteExplorer(Application& app, const CommandParameters&, VARIANT_BOOL*) {
  // The template argument picks the Site Explorer command; without a frame nothing runs.
  if (MainFrame* frame = app.Frame()) frame->Explorer().Run(kCommand);
}

// Registration order; null rows have no handler at all.
constexpr Command kCommands[] = {
    {"OpenFile", 1,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) { a.OpenFile(p.p0, p.p1); },
     Edits::kNamedPage},
    {"SaveFile", 2,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) { a.SaveFile(p.p0); }},
    {"OpenDataSession", 3,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) { a.OpenDataSession(p.p0); }},
    {"CloseSession", 4,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.CloseSession(nullptr); }},
    {"ClearStageAreaData", 5, nullptr},
    {"ClearContinuousQData", 6, nullptr},
    {"ClearInstantaneousQData", 7, nullptr},
    {"DeleteSourceData", 8,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       // Each SourceCommands handler builds its helper afresh from the application for that call.
       SourceCommands(a).Delete(p.p0, p.p1);
     },
     Edits::kNamedPage},
    {"DeleteAllSourceData", 9,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       SourceCommands(a).DeleteAll(p.p0);
     },
     Edits::kNamedPage},
    {"RenameSourceData", 10,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       SourceCommands(a).Rename(p.p0, p.p1);
     },
     Edits::kNamedPage},
    {"EditSourceDataNotes", 11,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       SourceCommands(a).EditNotes(p.p0, p.p1);
     },
     Edits::kNamedPage},
    {"EditSourceDataDetails", 12,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       SourceCommands(a).EditDetails(p.p0, p.p1);
     },
     Edits::kNamedPage},
    {"LoadImage", 13,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) { a.LoadImage(p.p0); },
     Edits::kSettings},
    {"DeleteImage", 14,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) { a.DeleteImage(p.p0); },
     Edits::kSettings},
    {"RenameImage", 15,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) { a.RenameImage(p.p0); },
     Edits::kSettings},
    {"MakeImagePrimary", 16,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) { a.MakeImagePrimary(p.p0); },
     Edits::kSettings},
    {"UseSourceData", 17,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       SourceCommands(a).Use(p.p0, p.p1);
     },
     Edits::kNamedPage},
    {"GroupInstantaneousQData", 18,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       // Both texts are passed on as given; no integer is read here.
       a.GroupInstantaneousQData(p.p0, p.p1);
     },
     Edits::kMeasurements},
    {"ShowGeometry", 19,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ShowGeometry(); },
     Edits::kFlowData},
    {"ShowStageLimits", 20,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ShowStageLimits(); },
     Edits::kFlowData},
    {"ShowStageAreaEquations", 21,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ShowStageAreaEquations(); },
     Edits::kFlowData},
    {"ImportGeoFile", 22,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ImportGeoFile(true); },
     Edits::kFlowData},
    {"ExportGeoFile", 23,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) { a.ExportGeoFile(p.p0); }},
    {"GroupSourceData", 24,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       SourceCommands(a).Group(p.p0);
     },
     Edits::kNamedPage},
    {"ResetGeometry", 25,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ResetGeometry(); },
     Edits::kFlowData},
    {"ResetEquations", 26,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ResetEquations(); },
     Edits::kFlowData},
    {"RunFullAnalysis", 27,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.RunFullAnalysisCommand(); }},
    {"ShowSiteExplorer", 30, nullptr},
    {"ShowGettingStarted", 31, nullptr},
    {"ShowAnalysisMethod", 32, NoOperation},
    {"ShowAnalysisReport", 33, NoOperation},
    {"ShowRawAnalysisData", 34,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) {
       SourceCommands(a).ShowRawAnalysisData();
     }},
    {"EditSiteInformation", 35,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.EditSiteInformation(); },
     Edits::kSettings},
    {"TransformSourceData", 36,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       // Only Transform and Screen pass on all three parameter texts.
       SourceCommands(a).Transform(p.p0, p.p1, p.p2);
     },
     Edits::kNamedPage},
    {"ScreenSourceData", 37,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       SourceCommands(a).Screen(p.p0, p.p1, p.p2);
     },
     Edits::kNamedPage},
    {"SelectPage", 38,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) { a.SelectPage(p.p0); }},
    {"StoreRating", 39, nullptr},
    {"SetReportUserStage", 40,
     [](Application& a, const CommandParameters& p, VARIANT_BOOL*) {
       a.SetReportUserStage(p.p0, p.p1);
     },
     Edits::kSettings},
    {"HelpAbout", 41,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.HelpAbout(); }},
    {"ShowHelp", 42, [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ShowHelp(); }},
    {"ShowTutorial", 43,
     [](Application& app, const CommandParameters&, VARIANT_BOOL*) {
       // With no frame, ShowTutorial and HideTutorial do nothing and still count as handled.
       if (MainFrame* frame = app.Frame()) frame->ShowTutorial();
     }},
    {"HideTutorial", 44,
     [](Application& app, const CommandParameters&, VARIANT_BOOL*) {
       if (MainFrame* frame = app.Frame()) frame->HideTutorial();
     }},
    {"SiteWindowAddFolder", 45, RunInSiteExplorer<SiteCommand::kAddFolder>},
    {"SiteWindowAddData", 46, RunInSiteExplorer<SiteCommand::kAddData>},
    {"SiteWindowRenameItem", 47, RunInSiteExplorer<SiteCommand::kRenameItem>},
    {"SiteWindowEditItem", 48, RunInSiteExplorer<SiteCommand::kEditItem>},
    {"SiteWindowDeleteItem", 49, RunInSiteExplorer<SiteCommand::kDeleteItem>},
    {"SiteWindowRefresh", 50, RunInSiteExplorer<SiteCommand::kRefresh>},
    {"SiteWindowOpenSelectedItem", 51, RunInSiteExplorer<SiteCommand::kOpenSelectedItem>},
    {"SiteWindowShowPreview", 52, RunInSiteExplorer<SiteCommand::kShowPreview>},
    {"OutputToGeoFile", 53, nullptr},
    {"ShowAllData", 59,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ShowAllData(); }},
    {"AdminMode", 58, nullptr},
    {"ShowSettings", 54,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ShowSettings(); }},
    {"ShowSettingsDialog", 55,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ShowSettingsDialog(); }},
    {"ShowDisplayDialog", 56,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.ShowDisplayDialog(); }},
    {"UpdateAll", 57,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.UpdateAll(); }},
    {"SelectLanguage", 29,
     [](Application& app, const CommandParameters& p, VARIANT_BOOL*) { app.SelectLanguage(p.p0); }},
    // The keyboard's way from page to page.
    {"SelectNextPage", 60,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.SelectNextPage(1); }},
    {"SelectPreviousPage", 61,
     [](Application& a, const CommandParameters&, VARIANT_BOOL*) { a.SelectNextPage(-1); }},
};
// Sixty rows cover the ids 1 to 61 without 28, and they are not listed in id order (59 comes
// before 58, and 29 near the end); CommandsById indexes by id, so the order does not matter.
static_assert(std::size(kCommands) == 60);

// The commands by number, for Execute to find its handler without a search.
const std::array<const Command*, kLastCommandId + 1>& CommandsById() {
  // The table is built once, on the first call, as a function-local static; ids without a row stay
  // null from the value-initialised array, and every row's id must lie in 0..kLastCommandId to
  // index it.
  static const auto table = [] {
    std::array<const Command*, kLastCommandId + 1> by_id{};
    for (const Command& c : kCommands) by_id[c.id] = &c;
    return by_id;
  }();
  return table;
}

}  // namespace

// The span keeps registration order, which is not id order.
std::span<const Command> Commands() { return kCommands; }

const Command* CommandWithId(LONG id) {
  // The range test comes before indexing: 62 is rejected here, while 28 is in range and comes back
  // null from the table.
  if (id < 0 || id > kLastCommandId) return nullptr;
  return CommandsById()[id];
}

CommandParameters ReadCommandParameters(ICollection* parameters) {
  std::string texts[3];
  // Only the items 0, 1 and 2 are read, and further items are ignored; a null collection leaves
  // all three texts empty.
  for (LONG i = 0; parameters && i < 3; ++i) {
    Variant v;
    Check<ICollection>(parameters->get_Item(Variant(i), &v));
    // A value that does not convert with S_OK gives an empty text rather than a failure.
    if (VariantToString(v, &texts[i]) != S_OK) texts[i].clear();
  }
  return {std::move(texts[0]), std::move(texts[1]), std::move(texts[2])};
}

// Leading blanks (space and '\t' to '\r') are skipped, then one sign is read, then the digits up
// to the first other character; "+7 rows" gives 7, "1e3" gives 1, and "- 4" gives 0 because the
// blank after the sign ends the digits.
LONG ReadIntegerParameter(std::string_view text) {
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // This is 2^31, one beyond the largest LONG.
  constexpr long long kBeyond = 1LL << 31;  // every larger magnitude reads as this
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    magnitude = std::min(magnitude * 10 + (text[i] - '0'), kBeyond);
  // A positive result is lowered to 2147483647, while a negative one may reach -2147483648, so
  // both ends of LONG are reachable.
  const long long value = negative ? -magnitude : std::min(magnitude, kBeyond - 1);
  return static_cast<LONG>(value);
}

void Application::RegisterCommands() {
  if (!commander_) return;
  Check<ICommander>(commander_->RegisterCategory(kCategory));
  // Every row is registered, including rows without a handler, all with this object as their
  // handler.
  for (const Command& c : kCommands) {
    Check<ICommander>(commander_->RegisterCommand(std::string(c.name), kCategory, c.id,
                                                  static_cast<ICommandHandler*>(this)));
  }
}

HRESULT Application::UnregisterCommands() {
  // With no commander nothing was registered, so S_OK is returned.
  return commander_ ? commander_->UnregisterCategory(kCategory) : S_OK;
}

HRESULT Application::Execute(LONG id, const std::string& name, ICollection* parameters,
                             const Variant& /*reserved*/, Variant* result, VARIANT_BOOL* handled) {
  // Both out-pointers are required; past this test the call always answers S_OK with an I2 zero.
  if (!result || !handled) return E_POINTER;
  *handled = VARIANT_TRUE;
  // Held until the command is done: a handler may release the last other reference.
  const ComPtr<IApplication> self(this);
  // What a handler raises stops the command, never the router: it is shown, once.
  const auto shown = [&](auto&& step) {
    try {
      step();
    } catch (const std::bad_alloc&) {
      ShowPlainBox("ERROR", "The command " + name + " failed: out of memory");
    } catch (const std::exception& e) {
      ShowPlainBox("ERROR", "The command " + name + " failed: " + e.what());
    }
  };
  // The command and the refresh are run as separate steps, so the refresh runs even when the
  // handler raised, and a failing refresh gets its own box.
  shown([&] {
    const Command* command = CommandWithId(id);
    if (!command) {
      *handled = VARIANT_FALSE;
      // An unknown id is the only case that sets handled to false, and the frame is still
      // refreshed afterwards.
      ShowPlainBox("ERROR", "Invalid command:" + name);
      return;
    }
    const CommandParameters p = ReadCommandParameters(parameters);
    // A command marked as editing runs only when MayRunEdit, given its kind and the first
    // parameter, allows it; a refusal still leads to the refresh.
    if (command->edits != Edits::kNothing && !MayRunEdit(command->edits, p.p0)) return;
    // A null handler leaves handled true, so such a command is accepted and does nothing.
    if (command->handler) command->handler(*this, p, handled);
  });
  shown([&] {
    if (frame_) frame_->RefreshUi();
  });
  *result = Variant::I2(0);
  return S_OK;
}

void Application::ShowPlainBox(const std::string& caption, const std::string& text) {
  // The box has no owner window and only an OK button, so it can be shown when there is no frame.
  ui::Dialog().ShowMessageBox(
      {ui::WindowHandle::kNone, text, caption, ui::MessageButtons::kOk, ui::MessageIcon::kNone});
}

}  // namespace tessaron
