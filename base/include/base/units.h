// Units of measure: IUnitManager hands out IUnit objects by name; each unit also offers
// IUnitConversion for the scale and offset into another unit of the same quantity.
//
// Every unit is defined against the base unit of its quantity (m, m2, m/s, m^3/s, s, C,
// kg): value in the unit = value in the base unit x factor + offset. Converting a value
// from unit A into unit B is value x scale + offset with the scale and offset of
// GetConversion. "cms" and "m3/s" are the same unit as "m^3/s", "cfs" and "ft3/s" as
// "ft^3/s". Unit names are exact (case matters: "C" is Celsius, "cm" a length).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct IUnit : IDispatch {
  static constexpr IID kIid = MakeGuid("{55C08CF2-B4FC-4939-B5BF-0570D177A3CB}");

  // The name the unit was asked for ("cms" stays "cms").
  virtual HRESULT get_Name(std::string* out) = 0;
  // Units of this one per base unit of its quantity (3.28083989... for "ft"; 1 for a
  // unit the manager does not know).
  virtual HRESULT get_Factor(double* out) = 0;
};

struct IUnitConversion : IDispatch {
  static constexpr IID kIid = MakeGuid("{27627AAA-592E-4B39-AD5D-DE5663C25F8A}");

  // The scale and offset that convert a value in this unit into the unit called `unit`:
  // converted = value x scale + offset. Callers pass *status as -1; on return it is 0 when
  // converted. A unit of another quantity (or an unknown name other than this unit's own)
  // answers E_INVALIDARG with scale 1, offset 0 and *status left at -1.
  virtual HRESULT GetConversion(const std::string& unit, LONG* status, double* scale,
                                double* offset) = 0;
};

struct IUnitManager : IDispatch {
  static constexpr IID kIid = MakeGuid("{9CD9FC33-9C7C-4B0B-85E8-254C545D3564}");

  // The unit called `name`. A name the manager does not know (also "") answers a unit of
  // its own quantity: factor 1, convertible only into itself.
  virtual HRESULT get_Item(const std::string& name, IUnit** out) = 0;
};

const DispatchTable<IUnit>& GetDispatchTable(IUnit*);
const DispatchTable<IUnitConversion>& GetDispatchTable(IUnitConversion*);
const DispatchTable<IUnitManager>& GetDispatchTable(IUnitManager*);
