/*
 * Keeps one pending error record per thread and turns failed HRESULTs into exceptions. ReportError
 * stores the record and returns the code, so a method can end with return ReportError(...).
 * GetErrorInfo hands the record out once and empties the slot. ThrowIfFailed takes that record, if
 * there is one, and throws a ComError whose message Describe builds from the code, its symbolic
 * name and the description.
 */
#include "com/error_info.h"

#include <cstdio>
#include <utility>

namespace {

// One slot per thread; a later SetErrorInfo replaces an earlier record that nobody took.
thread_local std::optional<ErrorInfo> t_error;

// Codes outside this list give nullptr, and Describe then prints the hex value alone.
const char* HresultName(HRESULT hr) {
  switch (hr) {
    case E_NOTIMPL:
      return "E_NOTIMPL";
    case E_NOINTERFACE:
      return "E_NOINTERFACE";
    case E_POINTER:
      return "E_POINTER";
    case E_ABORT:
      return "E_ABORT";
    case E_FAIL:
      return "E_FAIL";
    case E_UNEXPECTED:
      return "E_UNEXPECTED";
    case E_ACCESSDENIED:
      return "E_ACCESSDENIED";
    case E_OUTOFMEMORY:
      return "E_OUTOFMEMORY";
    case E_INVALIDARG:
      return "E_INVALIDARG";
    case DISP_E_MEMBERNOTFOUND:
      return "DISP_E_MEMBERNOTFOUND";
    case DISP_E_TYPEMISMATCH:
      return "DISP_E_TYPEMISMATCH";
    case DISP_E_UNKNOWNNAME:
      return "DISP_E_UNKNOWNNAME";
    case DISP_E_EXCEPTION:
      return "DISP_E_EXCEPTION";
    case DISP_E_OVERFLOW:
      return "DISP_E_OVERFLOW";
    case DISP_E_BADPARAMCOUNT:
      return "DISP_E_BADPARAMCOUNT";
    case CLASS_E_NOAGGREGATION:
      return "CLASS_E_NOAGGREGATION";
    case CLASS_E_CLASSNOTAVAILABLE:
      return "CLASS_E_CLASSNOTAVAILABLE";
    case REGDB_E_READREGDB:
      return "REGDB_E_READREGDB";
    case REGDB_E_WRITEREGDB:
      return "REGDB_E_WRITEREGDB";
    case REGDB_E_INVALIDVALUE:
      return "REGDB_E_INVALIDVALUE";
    case REGDB_E_CLASSNOTREG:
      return "REGDB_E_CLASSNOTREG";
    case CO_E_NOTINITIALIZED:
      return "CO_E_NOTINITIALIZED";
    case CO_E_CLASSSTRING:
      return "CO_E_CLASSSTRING";
    case CO_E_DLLNOTFOUND:
      return "CO_E_DLLNOTFOUND";
    case CO_E_ERRORINDLL:
      return "CO_E_ERRORINDLL";
    case CONNECT_E_NOCONNECTION:
      return "CONNECT_E_NOCONNECTION";
    case CONNECT_E_CANNOTCONNECT:
      return "CONNECT_E_CANNOTCONNECT";
    case STG_E_INVALIDFUNCTION:
      return "STG_E_INVALIDFUNCTION";
    case STG_E_FILENOTFOUND:
      return "STG_E_FILENOTFOUND";
    case STG_E_PATHNOTFOUND:
      return "STG_E_PATHNOTFOUND";
    case STG_E_ACCESSDENIED:
      return "STG_E_ACCESSDENIED";
    case STG_E_INVALIDPOINTER:
      return "STG_E_INVALIDPOINTER";
    case STG_E_WRITEFAULT:
      return "STG_E_WRITEFAULT";
    case STG_E_READFAULT:
      return "STG_E_READFAULT";
    case STG_E_SHAREVIOLATION:
      return "STG_E_SHAREVIOLATION";
    case STG_E_LOCKVIOLATION:
      return "STG_E_LOCKVIOLATION";
    case STG_E_FILEALREADYEXISTS:
      return "STG_E_FILEALREADYEXISTS";
    case STG_E_INVALIDPARAMETER:
      return "STG_E_INVALIDPARAMETER";
    case STG_E_INVALIDHEADER:
      return "STG_E_INVALIDHEADER";
    case STG_E_INVALIDNAME:
      return "STG_E_INVALIDNAME";
    case STG_E_INVALIDFLAG:
      return "STG_E_INVALIDFLAG";
    default:
      return nullptr;
  }
}

std::string Describe(HRESULT hr, const std::string& description) {
  // The buffer has room for "0x", eight hex digits and the terminator. The cast to unsigned prints
  // failure codes in their unsigned form, for example E_FAIL as 0x80004005.
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  std::string s = "COM error ";
  s += code;
  if (const char* name = HresultName(hr)) {
    s += " (";
    s += name;
    s += ')';
  }
  // An empty description leaves no trailing colon, giving for example "COM error 0x80041234".
  if (!description.empty()) {
    s += ": ";
    s += description;
  }
  return s;
}

}  // namespace

void SetErrorInfo(ErrorInfo info) { t_error = std::move(info); }

std::optional<ErrorInfo> GetErrorInfo() { return std::exchange(t_error, std::nullopt); }

void DropErrorInfo() { t_error.reset(); }

// The record is stored before the return, so the caller's failure code and its description reach
// the same thread's next GetErrorInfo.
HRESULT ReportError(const IID& iid, std::string description, HRESULT hr, std::string source) {
  SetErrorInfo(ErrorInfo{iid, std::move(source), std::move(description)});
  return hr;
}

// The runtime_error base is built first, so Describe reads description before the move into
// description_ empties it.
ComError::ComError(HRESULT hr, const IID& iid, std::string description)
    : std::runtime_error(Describe(hr, description)),
      hr_(hr),
      iid_(iid),
      description_(std::move(description)) {}

void ThrowIfFailed(HRESULT hr, const IID& iid) {
  if (SUCCEEDED(hr)) return;
  // Taking the record clears the slot, so it cannot be attached to a later, unrelated failure.
  auto info = GetErrorInfo();
  if (!info) throw ComError(hr, iid, {});
  // A GUID_NULL iid falls back to the interface the record was reported for.
  throw ComError(hr, iid == GUID_NULL ? info->iid : iid, std::move(info->description));
}
