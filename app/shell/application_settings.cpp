// The program settings at start-up, the import parameter choices, the unit systems and the
// program's identity texts.
#include "shell/application_object.h"

#include <string_view>

#include "base/type_library.h"
#include "com/error_info.h"
#include "common/base_calls.h"
#include "shell/settings_values.h"
#include "text/ascii.h"

namespace tessaron {
namespace {

using base_calls::Child;

// One column a delimited import may map a parsed field to.
struct Choice {
  // BuildParameterChoices writes these texts as FieldName, DisplayName and UnitName, and writes
  // date_time as IsDateTime.
  const char* field;
  const char* display;
  const char* unit;
  bool date_time;
};

// Every target's list starts with this entry, so item 0 of each choice list is "None" with no
// unit.
constexpr Choice kNone{"None", "None", "", false};
// with_dates appends these eight parts after a target's own choices, so a target of three choices
// ends with eleven.
constexpr Choice kDateParts[] = {
    {"Year", "Year", "", true},
    {"Month", "Month", "", true},
    {"Day", "Day", "", true},
    {"Hour", "Hour", "", true},
    {"Minute", "Minute", "", true},
    {"Second", "Second", "", true},
    {"YearMonthDay", "YearMonthDay", "", true},
    {"HourMinute", "HourMinute", "", true},
};

struct Target {
  const char* name;
  std::vector<Choice> choices;
};

// Builds the lists afresh on each call, and BuildParameterChoices creates the named lists in this
// order. with_dates takes its vector by value and returns the lengthened copy.
std::vector<Target> Targets() {
  auto with_dates = [](std::vector<Choice> choices) {
    choices.insert(choices.end(), std::begin(kDateParts), std::end(kDateParts));
    return choices;
  };
  return {
      {"Geometry", {kNone, {"X", "X", "m", false}, {"Y", "Y", "m", false}}},
      {"Stage-Area", {kNone, {"Stage", "Stage", "m", false}, {"Area", "Area", "m2", false}}},
      {"ContinuousQ",
       with_dates(
           {kNone, {"Stage", "Stage", "m", false}, {"VelocityX", "Velocity X", "m/s", false}})},
      {"InstantaneousQ", with_dates({kNone,
                                     {"TotalDischarge", "Discharge/Flow", "m^3/s", false},
                                     {"Duration", "Duration", "s", false}})},
  };
}

// A group of unit names of one quantity and its unit in each system.
struct UnitGroup {
  // MapUnitToSystem matches these names without regard to case and takes the first group that
  // holds a match. No name appears in two groups.
  std::vector<std::string_view> names;
  std::string_view metric;
  std::string_view english;
};

const std::vector<UnitGroup>& UnitGroups() {
  static const std::vector<UnitGroup> groups = {
      {{"m", "cm", "mm", "dm", "ft"}, "m", "ft"},
      {{"m/s", "cm/s", "mm/s", "dm/s", "ft/s"}, "m/s", "ft/s"},
      {{"m2", "ft2"}, "m2", "ft2"},
      {{"cms", "cfs", "m^3/s", "ft^3/s", "m3/s", "ft3/s"}, "m^3/s", "cfs"},
      {{"C", "F", "degC", "degF"}, "C", "F"},
  };
  return groups;
}

// Settings stored by this version keep their own "Columns", which may lack a column that
// the defaults file gives a display unit, or hold it without one (as a session stores a
// column shown in its storage unit). Each such column takes the defaults' entry, its unit in
// the chosen system, so that choosing a unit system reaches it; the other entries stay.
void AddColumnDefaults(ICollection* settings, const std::string& defaults_file) {
  // The defaults load into a separate collection, so a failed or unloaded file leaves the stored
  // settings untouched.
  const auto defaults = base_calls::Create<ICollection>(base::kClsidCollection);
  VARIANT_BOOL loaded = VARIANT_FALSE;
  if (FAILED(defaults->Load(defaults_file, &loaded)) || loaded == VARIANT_FALSE) {
    DropErrorInfo();  // without the defaults file the stored settings are all there is
    return;
  }
  const auto default_columns = base_calls::FindChild(defaults.get(), Variant("Columns"));
  if (!default_columns) return;
  // Reads 1 when the stored settings give no value. MapUnitToSystem treats 1 as metric and any
  // other number as English.
  const LONG system = ReadLong(Child(settings, "Units").get(), "UnitSystem", 1);
  const auto columns = Child(settings, "Columns");
  // Empty for a column with no DisplayUnit or with one that is not text.
  const auto unit_of = [](ICollection* column) {
    const Variant unit = base_calls::Peek(column, Variant("DisplayUnit"));
    return unit.vt() == VT_BSTR ? unit.bstrVal() : std::string();
  };
  for (LONG i = 0; i < base_calls::ItemCount(default_columns.get()); ++i) {
    const auto entry = base_calls::FindChild(default_columns.get(), Variant(i));
    if (!entry) continue;  // a value, not a column
    // A default without a unit maps to empty and is skipped, so such a column is never added. A
    // unit in no group passes through unchanged. For example, "m^3/s" under system 0 becomes
    // "cfs".
    const std::string unit = Application::MapUnitToSystem(unit_of(entry.get()), system);
    if (unit.empty()) continue;
    const std::string name = base_calls::ItemName(default_columns.get(), i);
    // A stored column keeps its own unit, such as "cm", and all its other values. Only an empty
    // unit takes the mapped default: a unitless DMG becomes "ft" under system 0.
    if (const auto stored = base_calls::FindChild(columns.get(), Variant(name))) {
      if (unit_of(stored.get()).empty()) {
        base_calls::Put(stored.get(), "DisplayUnit", Variant(unit));
      }
      continue;
    }
    // The defaults' own entry, now holding the mapped unit, is attached under the same name, so
    // its other values, such as Decimals, come with it.
    base_calls::Put(entry.get(), "DisplayUnit", Variant(unit));
    Check<ICollection>(columns->putref_Child(Variant(name), entry.get()));
  }
}

HRESULT CopyText(const char* text, std::string* out) {
  if (!out) return E_POINTER;
  *out = text;
  return S_OK;
}

}  // namespace

void Application::LoadSettings() {
  const auto settings = base_calls::Require<ICollection>(settings_.get());
  // The version first: loading the defaults replaces the whole tree.
  const Variant version =
      base_calls::Peek(Child(settings.get(), "Version").get(), Variant("VersionNo"));
  // The comparison ignores case, and a VersionNo stored as a number rather than text counts as
  // another version. On a mismatch the whole tree comes from the defaults file, site path
  // included. On a match the stored tree stays.
  if (version.vt() != VT_BSTR || !text::EqualsIgnoreCase(version.bstrVal(), kVersionString)) {
    VARIANT_BOOL loaded = VARIANT_FALSE;
    Check<ICollection>(settings->Load(program_folder_ + kSettingsFile, &loaded));
  } else {
    AddColumnDefaults(settings.get(), program_folder_ + kSettingsFile);
  }
  // Written in both branches, so settings saved later carry this version and are kept on the next
  // start.
  base_calls::Put(Child(settings.get(), "Version").get(), "VersionNo", Variant(kVersionString));

  site_folder_ =
      ReadText(Child(settings.get(), "Paths").get(), "SitePath", program_folder_ + "Sites");
  // The import choices are rebuilt from Targets on every start, whatever the stored settings held.
  BuildParameterChoices(Child(settings.get(), "DataImport").get());
  ReadText(Child(settings.get(), "Language").get(), "Current", "English");
}

void Application::BuildParameterChoices(ICollection* data_import) {
  const auto choices = Child(data_import, "ParameterChoices");
  // Clearing first stops a rebuild from adding a second copy of each list.
  Check<ICollection>(choices->Clear());
  for (const Target& target : Targets()) {
    const auto list = Child(choices.get(), target.name);
    for (const Choice& c : target.choices) {
      // An empty name gives a new unnamed item on each call, so a list holds one item per choice,
      // in Targets order.
      const auto item = Child(list.get(), "");
      base_calls::Put(item.get(), "FieldName", Variant(c.field));
      base_calls::Put(item.get(), "DisplayName", Variant(c.display));
      base_calls::Put(item.get(), "UnitName", Variant(c.unit));
      // True is stored as the 16-bit -1 of VARIANT_BOOL, false as 0.
      base_calls::Put(item.get(), "IsDateTime", Variant::I2(c.date_time ? -1 : 0));
    }
  }
}

// System 1 picks the group's metric unit, and any other value, 0 or 2 alike, picks the English
// unit. A unit in no group, or an empty one, comes back as given: "FT" with 1 gives "m", and "kg"
// gives "kg".
std::string Application::MapUnitToSystem(const std::string& unit, LONG system) {
  for (const UnitGroup& group : UnitGroups()) {
    for (std::string_view name : group.names) {
      if (text::EqualsIgnoreCase(name, unit)) {
        return std::string(system == 1 ? group.metric : group.english);
      }
    }
  }
  return unit;
}

HRESULT Application::get_UnitSystem(LONG* out) {
  if (!out) return E_POINTER;
  return ComBoundary(IApplication::kIid, kSource, [&] {
    const auto settings = base_calls::Require<ICollection>(settings_.get());
    *out = ReadLong(Child(settings.get(), "Units").get(), "UnitSystem", 1);
    return S_OK;
  });
}

HRESULT Application::put_UnitSystem(LONG system) {
  return ComBoundary(IApplication::kIid, kSource, [&] {
    const auto settings = base_calls::Require<ICollection>(settings_.get());
    base_calls::Put(Child(settings.get(), "Units").get(), "UnitSystem", Variant(system));
    const auto columns = Child(settings.get(), "Columns");
    for (const auto& column : base_calls::Children(columns.get())) {
      // A column without a DisplayUnit reads as empty and is written back empty, because
      // MapUnitToSystem returns an empty unit unchanged.
      const std::string unit = ReadText(column.get(), "DisplayUnit", "");
      base_calls::Put(column.get(), "DisplayUnit", Variant(MapUnitToSystem(unit, system)));
    }
    for (CSession* session : sessions_.Sessions()) {
      const ComPtr<IFlowData> flow_data = session->GetFlowData();
      // The distance unit follows its own rule: any nonzero system gives "m". So system 2 shows
      // English display units alongside metric distances.
      Check<IFlowData>(base_calls::Require<IFlowData>(flow_data.get())
                           ->put_DistanceUnit(system != 0 ? "m" : "ft"));
    }
    ShowDisplaySettings();
    return S_OK;
  });
}

// Each open session receives the current Columns. Then its three data pages are refreshed
// (Geometry is not among them), and its shown page is redrawn if it has a window.
void Application::ShowDisplaySettings() {
  const auto columns = Child(base_calls::Require<ICollection>(settings_.get()).get(), "Columns");
  for (CSession* session : sessions_.Sessions()) {
    session->SetColumnSettings(columns.get());
    for (const char* page : {"Stage-Area", "ContinuousQ", "InstantaneousQ"}) {
      session->UpdatePage(page);
    }
    if (SessionWindow* window = WindowOf(session)) window->ReShowPage();
  }
}

HRESULT Application::get_VersionString(std::string* out) { return CopyText(kVersionString, out); }
HRESULT Application::get_VersionDate(std::string* out) { return CopyText(kVersionDate, out); }
HRESULT Application::get_Name(std::string* out) { return CopyText(kProductName, out); }

}  // namespace tessaron
