// The command router: named commands in categories, each bound to a handler and an
// identifier. Page scripts, user-interface items and accelerators run commands by name; the
// router calls the handler that registered the name. Names of commands and categories
// compare ignoring ASCII case.
//
// A Base::Commander object offers ICommander. Its one script member is Execute, called by a
// page as Execute(name, parameter, ...) with any number of parameters, each a value (text,
// number, date or boolean); the handler receives them in a new collection.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/variant.h"

struct ICollection;

// What a command runs: a callback the router calls through its C++ members only.
struct ICommandHandler : IUnknown {
  static constexpr IID kIid = MakeGuid("{CC69DEF2-E00E-46E6-867B-0BE9BB3A0908}");

  // Runs command `name` (as registered) bound to `id`. `parameters` holds the command's
  // parameters as unnamed values in order (never null; empty for none); `reserved` is empty.
  // *handled comes in TRUE; the handler sets it FALSE when it did not handle the command.
  virtual HRESULT Execute(LONG id, const std::string& name, ICollection* parameters,
                          const Variant& reserved, Variant* result, VARIANT_BOOL* handled) = 0;
};

struct ICommander : IDispatch {
  static constexpr IID kIid = MakeGuid("{7BC2AB24-C13F-47B4-A2B4-F0BC059510F6}");

  // dispid 1. Runs command `name` with `parameters` (null: none), found without scanning
  // the command table: the handler's HRESULT and *result (result may be null); S_FALSE when
  // the handler did not handle it. DISP_E_UNKNOWNNAME with error information for a name no
  // category holds. The handler and the router stay alive until the call returns, whatever
  // the handler unregisters or releases.
  virtual HRESULT Execute(const std::string& name, ICollection* parameters, Variant* result) = 0;
  // Adds a category; S_FALSE when it exists. Not offered to scripts.
  virtual HRESULT RegisterCategory(const std::string& category) = 0;
  // Removes a category with every command in it; S_FALSE when there is none. Not offered to
  // scripts.
  virtual HRESULT UnregisterCategory(const std::string& category) = 0;
  // Binds command `name` in `category` to `handler` with `id`, replacing an earlier binding
  // of that name. E_INVALIDARG for an unknown category or an empty name, E_POINTER for no
  // handler. Not offered to scripts.
  virtual HRESULT RegisterCommand(const std::string& name, const std::string& category, LONG id,
                                  ICommandHandler* handler) = 0;
};

const DispatchTable<ICommander>& GetDispatchTable(ICommander*);
