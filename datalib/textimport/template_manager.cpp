/*
 * Keeps an ordered list of import templates, each a name and a settings collection, behind
 * ITemplateManager. ReadTemplates replaces the list with the built-in "None" followed by the
 * loadable ".ini" files of a folder and remembers that folder; WriteTemplates saves every template
 * but "None" there or to another folder. Templates are chosen by position or by name ignoring
 * ASCII case through Find, and each new or changed name goes through Acceptable, which leaves its
 * refusal in LastError. Before the first read the list is empty.
 */
#include "textimport/template_manager_object.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "base/type_library.h"
#include "com/error_info.h"
#include "common/base_calls.h"
#include "fs/file_status.h"
#include "text/ascii.h"
#include "textimport/template_folder.h"

namespace tessaronlib {
namespace {

constexpr char kSource[] = "TessaronLib.TemplateManager";
constexpr char kNone[] = "None";
constexpr char kNoPath[] = "Data import template path has not been set.";
constexpr char kNameTaken[] = "A template with this name already exists";
constexpr char kNameUnusable[] = "This template name cannot be used as a file name";

// The built-in template: every file, for every page.
ComPtr<ICollection> NoneTemplate() {
  using base_calls::Put;
  // Every page key is set to true so that GetTemplateType answers true for "None" on each page.
  auto settings = base_calls::Create<ICollection>(base::kClsidCollection);
  Put(settings.get(), "TemplateName", Variant(kNone));
  Put(settings.get(), "FileType", Variant("All Files"));
  Put(settings.get(), "FileExtension", Variant("*"));
  for (const char* page : {"Stage-Area", "ContinuousQ", "InstantaneousQ"})
    Put(settings.get(), page, Variant(true));
  return settings;
}

// Creates `folder` (one level). False when it is not there afterwards as a folder.
bool MakeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  // An existing entry counts only if it is a folder; a missing parent makes mkdir fail with
  // another errno, so only one level is ever made.
  return errno == EEXIST && fs::FolderExists(folder);
}

}  // namespace

long TemplateManager::Named(const std::string& name) const {
  for (std::size_t i = 0; i < templates_.size(); ++i) {
    if (text::EqualsIgnoreCase(templates_[i].name, name)) return static_cast<long>(i);
  }
  return -1;
}

long TemplateManager::Find(const Variant& index) const {
  // A string always goes by name, even one that looks like a number: "1" looks for a template
  // named "1", and the empty string matches none.
  if (index.vt() == VT_BSTR) return index.bstrVal().empty() ? -1 : Named(index.bstrVal());
  LONG i = -1;
  // Any other variant is converted to a position, so 1.0 chooses position 1; one that does not
  // convert, or is out of range, gives -1.
  if (FAILED(VariantToLong(index, &i))) return -1;
  return i >= 0 && static_cast<std::size_t>(i) < templates_.size() ? i : -1;
}

bool TemplateManager::Acceptable(const std::string& name, long position) {
  if (!IsTemplateName(name)) {
    last_error_ = kNameUnusable;
    return false;
  }
  const long same = Named(name);
  // Finding the name at `position` itself is no clash, so a template may be renamed to another
  // case of its own name.
  if (same >= 0 && same != position) {
    last_error_ = kNameTaken;
    return false;
  }
  return true;
}

HRESULT TemplateManager::get_TemplateCount(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(templates_.size());
  return S_OK;
}

HRESULT TemplateManager::ReadTemplates(const std::string& path, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  return ComBoundary(kIid, kSource, [&] {
    std::vector<Template> read{{kNone, NoneTemplate()}};
    // The folder is kept even when it is empty or cannot be listed, and WriteTemplates falls back
    // to it when given no path.
    folder_ = path;
    if (path.empty()) {
      templates_ = std::move(read);
      last_error_ = kNoPath;
      return S_OK;
    }
    const auto files = ListTemplateFiles(path);
    // A folder that cannot be listed leaves just "None" and a false result, with LastError left as
    // it was.
    if (files) {
      for (const TemplateFile& file : *files) {
        const bool taken = std::any_of(read.begin(), read.end(), [&](const Template& t) {
          return text::EqualsIgnoreCase(t.name, file.name);
        });
        // Files come sorted with case ties in byte order, so of "GAUGE.ini" and "Gauge.ini" the
        // first is kept; "none.ini" clashes with the built-in.
        if (taken) continue;
        auto settings = base_calls::Create<ICollection>(base::kClsidCollection);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        Check<ICollection>(settings->LoadIni(file.path, &loaded));
        // A file that does not load is left out instead of failing the read.
        if (loaded != VARIANT_FALSE) read.push_back({file.name, std::move(settings)});
      }
    }
    templates_ = std::move(read);
    *result = ToVariantBool(files.has_value());
    return S_OK;
  });
}

HRESULT TemplateManager::WriteTemplates(const std::string& path, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  return ComBoundary(kIid, kSource, [&] {
    // An empty path uses the folder of the last ReadTemplates.
    const std::string& folder = path.empty() ? folder_ : path;
    if (folder.empty()) {
      last_error_ = kNoPath;
      return S_OK;
    }
    // When the folder cannot be made no file is saved, so the result is false unless "None" is the
    // only template.
    const bool made = MakeFolder(folder);
    bool all = true;
    for (const Template& t : templates_) {
      if (text::EqualsIgnoreCase(t.name, kNone)) continue;
      VARIANT_BOOL saved = VARIANT_FALSE;
      // A failing save leaves its file as it was and the rest are still written.
      if (made && IsTemplateName(t.name)) {
        Check<ICollection>(t.settings->SaveIni(TemplateFilePath(folder, t.name), &saved));
      }
      // Any template not saved, whether the folder, its name or the save failed, makes the result
      // false.
      all = all && saved != VARIANT_FALSE;
    }
    *result = ToVariantBool(all);
    return S_OK;
  });
}

HRESULT TemplateManager::get_LastError(std::string* out) {
  if (!out) return E_POINTER;
  *out = last_error_;
  return S_OK;
}

HRESULT TemplateManager::get_TemplateSettings(const Variant& index, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const long i = Find(index);
  if (i < 0) return S_OK;
  *out = templates_[static_cast<std::size_t>(i)].settings.As<IDispatch>().detach();
  return S_OK;
}

HRESULT TemplateManager::put_TemplateSettings(const Variant& index, IDispatch* settings) {
  ComPtr<ICollection> collection = QueryAs<ICollection>(settings);
  if (!collection) {
    return ReportError(kIid, "the settings must be a collection", E_INVALIDARG, kSource);
  }
  if (const long i = Find(index); i >= 0) {
    // The collection itself is stored, with no clone, and an index that chooses nothing is ignored
    // with S_OK.
    templates_[static_cast<std::size_t>(i)].settings = std::move(collection);
  }
  return S_OK;
}

HRESULT TemplateManager::GetTemplateType(const Variant& index, const std::string& type,
                                         VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  const long i = Find(index);
  if (i < 0) return S_OK;
  return ComBoundary(kIid, kSource, [&] {
    const Variant v =
        base_calls::Get(templates_[static_cast<std::size_t>(i)].settings.get(), type, false);
    VARIANT_BOOL b = VARIANT_FALSE;
    Check<ICollection>(VariantToBool(v, &b));
    *result = ToVariantBool(b != VARIANT_FALSE);
    return S_OK;
  });
}

HRESULT TemplateManager::get_TemplateName(LONG position, std::string* out) {
  if (!out) return E_POINTER;
  const bool in = position >= 0 && static_cast<std::size_t>(position) < templates_.size();
  *out = in ? templates_[static_cast<std::size_t>(position)].name : std::string();
  return S_OK;
}

HRESULT TemplateManager::put_TemplateName(LONG position, const std::string& name) {
  // A position out of range changes nothing and leaves LastError as it was; a refused name keeps
  // the old one, still with S_OK.
  if (position < 0 || static_cast<std::size_t>(position) >= templates_.size()) return S_OK;
  if (Acceptable(name, position)) templates_[static_cast<std::size_t>(position)].name = name;
  return S_OK;
}

HRESULT TemplateManager::AddTemplate(const std::string& name, IDispatch* settings,
                                     VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  // The name is checked before the settings, so a refused name returns S_OK with a false result
  // whatever `settings` is.
  if (!Acceptable(name, -1)) return S_OK;
  return ComBoundary(kIid, kSource, [&] {
    auto source = base_calls::Require<ICollection>(settings);
    ComPtr<ICollection> copy;
    // The template holds a clone, so later changes to the caller's collection do not reach it.
    Check<ICollection>(source->Clone(copy.put()));
    if (!copy) throw ComError(E_POINTER, ICollection::kIid, "the settings gave no copy");
    base_calls::Put(copy.get(), "TemplateName", Variant(name));
    templates_.push_back({name, std::move(copy)});
    *result = VARIANT_TRUE;
    return S_OK;
  });
}

}  // namespace tessaronlib

const DispatchTable<ITemplateManager>& GetDispatchTable(ITemplateManager*) {
  using I = ITemplateManager;
  // The getter and setter of TemplateSettings share dispatch id 5, and those of TemplateName share
  // 7.
  static const DispatchTable<ITemplateManager> table{
      DispGet<&I::get_TemplateCount>("TemplateCount", 1),
      DispMethod<&I::ReadTemplates>("ReadTemplates", 2),
      DispMethod<&I::WriteTemplates>("WriteTemplates", 3),
      DispGet<&I::get_LastError>("LastError", 4),
      DispGet<&I::get_TemplateSettings>("TemplateSettings", 5),
      DispPut<&I::put_TemplateSettings>("TemplateSettings", 5),
      DispMethod<&I::GetTemplateType>("GetTemplateType", 6),
      DispGet<&I::get_TemplateName>("TemplateName", 7),
      DispPut<&I::put_TemplateName>("TemplateName", 7),
      DispMethod<&I::AddTemplate>("AddTemplate", 8),
  };
  return table;
}
