// ITemplateManager: the import templates of the program (class TemplateManager,
// kClsidTemplateManager). A template is a named settings collection of the Parser (IParser)
// with "TemplateName", "FileType", "FileExtension" and the booleans "Stage-Area",
// "ContinuousQ" and "InstantaneousQ"; each is kept as "<name>.ini" in the template folder
// (the collection's INI form). The built-in template "None" comes first and is never
// written.
//
// A template is chosen by `index`: a name (the first template of that name, ignoring ASCII
// case; none for the empty name), or a number converted to a position. Names are unique
// ignoring ASCII case and are one safe file-name component: not empty, no '/', '\', ".."
// or control character, at most 251 bytes.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/variant.h"

struct ITemplateManager : IDispatch {
  static constexpr IID kIid = MakeGuid("{38DEF65C-37ED-4025-A5A0-8014876C9BEC}");

  // dispid 1. The number of templates, "None" included (0 before ReadTemplates).
  virtual HRESULT get_TemplateCount(LONG* out) = 0;
  // dispid 2. Replaces the list by "None" and the templates of the folder `path`: its
  // regular files named "<name>.ini" (exact case) that load, in file-name order ignoring
  // ASCII case; a name equal to an earlier one, or unusable as a template name, is skipped.
  // FALSE when the folder cannot be listed, and for an empty path with LastError "Data
  // import template path has not been set.".
  virtual HRESULT ReadTemplates(const std::string& path, VARIANT_BOOL* result) = 0;
  // dispid 3. Writes every template but "None" as "<name>.ini" into `path`, or, when it is
  // empty, into the folder of ReadTemplates (creating the folder, one level). Each file is
  // replaced only once completely written. A template that cannot be written is left as it
  // was on disk and the others are still written; then FALSE.
  virtual HRESULT WriteTemplates(const std::string& path, VARIANT_BOOL* result) = 0;
  // dispid 4. The text of the last refusal; a success does not clear it.
  virtual HRESULT get_LastError(std::string* out) = 0;
  // dispid 5. The template's settings collection itself; null when `index` finds none. Put
  // holds the given collection; an object that is no collection is E_INVALIDARG and changes
  // nothing.
  virtual HRESULT get_TemplateSettings(const Variant& index, IDispatch** out) = 0;
  virtual HRESULT put_TemplateSettings(const Variant& index, IDispatch* settings) = 0;
  // dispid 6. The template's value `type` ("Stage-Area", "ContinuousQ", "InstantaneousQ") as
  // a boolean, FALSE when missing (which adds it) or when `index` finds no template.
  virtual HRESULT GetTemplateType(const Variant& index, const std::string& type,
                                  VARIANT_BOOL* result) = 0;
  // dispid 7. The name of template `position` (empty out of range). Put renames it (its
  // "TemplateName" value stays); a name that is in use by another template or cannot be used
  // is refused with LastError "A template with this name already exists" or "This template
  // name cannot be used as a file name".
  virtual HRESULT get_TemplateName(LONG position, std::string* out) = 0;
  virtual HRESULT put_TemplateName(LONG position, const std::string& name) = 0;
  // dispid 8. Appends a template `name` holding a copy of `settings` with "TemplateName" set
  // to the name. FALSE, with LastError as for TemplateName put, for a refused name; a
  // settings object that is no collection fails (E_POINTER for null, E_NOINTERFACE).
  virtual HRESULT AddTemplate(const std::string& name, IDispatch* settings,
                              VARIANT_BOOL* result) = 0;
};

// The dispatch face of ITemplateManager, with the interface's fixed dispatch identifiers.
const DispatchTable<ITemplateManager>& GetDispatchTable(ITemplateManager*);
