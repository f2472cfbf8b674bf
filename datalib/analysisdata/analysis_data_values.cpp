/*
 * Converts Variants read from collection items into the C++ type a member needs, turning each
 * failed conversion into a ComError that carries the conversion's HRESULT, the IAnalysisData
 * interface ID and the item's name. InfoOf fetches a session's information collection and raises
 * an error rather than returning null.
 */
#include "analysisdata/analysis_data_values.h"

#include "com/error_info.h"
#include "common/base_calls.h"
#include "tessaronlib/analysis_data.h"

namespace tessaronlib {
namespace {

// Marked noreturn so each converter can fall through to its return without a dummy value on the
// failing path.
[[noreturn]] void ConversionFailed(HRESULT hr, const std::string& item, const char* type) {
  throw ComError(hr, IAnalysisData::kIid, "\"" + item + "\" does not convert to " + type);
}

}  // namespace

ComPtr<ICollection> InfoOf(IDataSession* session) {
  ComPtr<ICollection> info;
  Check<IDataSession>(session->get_Info(info.put()));
  // get_Info can succeed with no collection; turning that into E_POINTER means callers never
  // receive null.
  if (!info) throw ComError(E_POINTER, IDataSession::kIid, "the source has no information");
  return info;
}

LONG ToLong(const Variant& value, const std::string& item) {
  LONG v = 0;
  if (const HRESULT hr = VariantToLong(value, &v); FAILED(hr)) {
    ConversionFailed(hr, item, "a 32-bit integer");
  }
  return v;
}

double ToDouble(const Variant& value, const std::string& item) {
  double v = 0.0;
  if (const HRESULT hr = VariantToDouble(value, &v); FAILED(hr))
    ConversionFailed(hr, item, "a number");
  return v;
}

bool ToBool(const Variant& value, const std::string& item) {
  VARIANT_BOOL v = VARIANT_FALSE;
  if (const HRESULT hr = VariantToBool(value, &v); FAILED(hr))
    ConversionFailed(hr, item, "a boolean");
  return v != VARIANT_FALSE;
}

std::string ToText(const Variant& value, const std::string& item) {
  std::string v;
  if (const HRESULT hr = VariantToString(value, &v); FAILED(hr))
    ConversionFailed(hr, item, "a text");
  return v;
}

}  // namespace tessaronlib
