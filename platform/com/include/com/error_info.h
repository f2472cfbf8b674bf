// Error information that travels beside a failing HRESULT, and the caller-side exception.
#pragma once

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "com/guid.h"
#include "com/types.h"

struct ErrorInfo {
  IID iid;                  // interface whose member failed
  std::string source;       // ProgID or class name of the object, may be empty
  std::string description;  // what went wrong, for people
};

// Replaces the thread's current error information.
void SetErrorInfo(ErrorInfo info);
// Takes the thread's current error information, leaving none.
std::optional<ErrorInfo> GetErrorInfo();
// Drops the thread's current error information on purpose: before a call whose failure must
// not pass for an earlier one's, or after a failure the caller answers in a way of its own.
void DropErrorInfo();
// Sets error information and answers `hr`, for `return ReportError(...)` in a member.
HRESULT ReportError(const IID& iid, std::string description, HRESULT hr = E_FAIL,
                    std::string source = {});

// Raised on the caller side for a call that answered an error HRESULT.
class ComError : public std::runtime_error {
 public:
  ComError(HRESULT hr, const IID& iid, std::string description);
  HRESULT hr() const { return hr_; }
  const IID& iid() const { return iid_; }
  const std::string& description() const { return description_; }

 private:
  HRESULT hr_;
  IID iid_;
  std::string description_;
};

// Throws ComError when `hr` failed, carrying `iid` and the current error information.
void ThrowIfFailed(HRESULT hr, const IID& iid);
template <class I>
void Check(HRESULT hr) {
  if (FAILED(hr)) ThrowIfFailed(hr, IidOf<I>());
}

// The boundary of a member whose work calls raising helpers: runs `body` (which answers the
// member's HRESULT) and turns what it raises into the member's answer, with error information
// for the member's interface `iid` and `source`: a ComError gives its HRESULT and description,
// std::bad_alloc E_OUTOFMEMORY, any other exception E_FAIL with its text.
template <class Body>
HRESULT ComBoundary(const IID& iid, const char* source, Body&& body) {
  try {
    return body();
  } catch (const ComError& e) {
    return ReportError(iid, e.description(), e.hr(), source);
  } catch (const std::bad_alloc&) {
    return ReportError(iid, "out of memory", E_OUTOFMEMORY, source);
  } catch (const std::exception& e) {
    return ReportError(iid, e.what(), E_FAIL, source);
  }
}
