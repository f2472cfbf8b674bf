// How a page's script calls its named objects: by object name and member name through the
// objects' dispatch tables, as any script bridge carries the call. Page scripts are outside
// input, so every failure is a clear error with error information and nothing is changed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/page_host.h"

namespace ui {

// Calls `member` of the script object `object` with `args` (first parameter first) and
// `flags` (DISPATCH_METHOD, DISPATCH_PROPERTYGET, ...). Answers DISP_E_UNKNOWNNAME for an
// object the page does not have or a member the object lacks, or what the member answered
// (DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH, ...); a failure always leaves error
// information. The object is kept alive until the call returns, whatever the call releases.
HRESULT CallScriptObject(ScriptObjects& objects, std::string_view object, std::string_view member,
                         std::uint16_t flags, std::span<Variant> args, Variant* result);

// A page's script, as a test or a headless run acts it: the page's URL and its objects.
class PageScript {
 public:
  PageScript() = default;
  PageScript(std::string url, std::shared_ptr<ScriptObjects> objects);
  // The page's URL; empty when there is no page.
  const std::string& url() const { return url_; }
  // Calls a method; E_UNEXPECTED when there is no page.
  HRESULT Call(std::string_view object, std::string_view method, std::vector<Variant> args = {},
               Variant* result = nullptr);
  // Reads a property.
  HRESULT Get(std::string_view object, std::string_view property, Variant* result);
  // Writes a property.
  HRESULT Put(std::string_view object, std::string_view property, Variant value);
  // The object the page sees as `name` (for a test acting as the page); null when none.
  ComPtr<IDispatch> Object(std::string_view name) const;

 private:
  HRESULT Invoke(std::string_view object, std::string_view member, std::uint16_t flags,
                 std::vector<Variant> args, Variant* result);
  std::string url_;
  std::shared_ptr<ScriptObjects> objects_;
};

}  // namespace ui
