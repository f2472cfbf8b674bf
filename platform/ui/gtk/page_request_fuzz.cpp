// A page's message read from arbitrary bytes: it never crashes or recurses past its depth
// bound, and whatever it accepts, written back as JSON, reads as the same message (one request
// or a list of them).
#include "page_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using ui::gtk::JsonValue;

void Write(const JsonValue& v, std::string& out);

std::string WriteList(const JsonValue::Array& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    Write(items[i], out);
  }
  return out + "]";
}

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
    out += WriteList(*items);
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

// The message's text as bridge.js would write it: a list of its requests, or the one.
std::string WriteMessage(const ui::gtk::PageMessage& message) {
  if (!message.list) {
    std::string out;
    Write(message.requests.front(), out);
    return out;
  }
  return WriteList(message.requests);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto message = ui::gtk::ParseMessage(text, &error);
  if (!message) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!message->list && message->requests.size() != 1) std::abort();
  const std::string once = WriteMessage(*message);
  if (once.size() > ui::gtk::kMaxRequestBytes) return 0;  // numbers written longer than read
  const auto again = ui::gtk::ParseMessage(once, &error);
  if (!again || again->list != message->list) std::abort();
  if (WriteMessage(*again) != once) std::abort();
  return 0;
}
