// A page's request read from arbitrary bytes: it never crashes or recurses past its depth
// bound, and whatever it accepts, written back as JSON, reads as the same value.
#include "page_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using ui::gtk::JsonValue;

void Write(const JsonValue& v, std::string& out) {
  if (v.is_null()) {
    out += "null";
  } else if (const bool* b = v.boolean()) {
    out += *b ? "true" : "false";
  } else if (const double* d = v.number()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    out += buf;
  } else if (const std::string* s = v.string()) {
    out += '"';
    for (const char c : *s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
        out += buf;
      } else {
        out += c;
      }
    }
    out += '"';
  } else if (const JsonValue::Array* items = v.array()) {
    out += '[';
    for (std::size_t i = 0; i < items->size(); ++i) {
      if (i) out += ',';
      Write((*items)[i], out);
    }
    out += ']';
  } else {
    out += '{';
    bool first = true;
    for (const auto& [name, member] : *v.object()) {
      if (!first) out += ',';
      first = false;
      Write(JsonValue{name}, out);
      out += ':';
      Write(member, out);
    }
    out += '}';
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto value = ui::gtk::ParseRequest(text, &error);
  if (!value) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::string once;
  Write(*value, once);
  if (once.size() > ui::gtk::kMaxRequestBytes) return 0;  // numbers written longer than read
  const auto again = ui::gtk::ParseRequest(once, &error);
  std::string twice;
  if (!again) std::abort();
  Write(*again, twice);
  if (twice != once) std::abort();
  return 0;
}
