// A page's request read as JSON text: every form of value as JSON.parse reads it, texts that
// are no JSON refused with where they fail, and the bounds on size and depth refused at once
// with the bound's reason, just past each bound and far past it; a message of one request or
// of a list of them under the same bounds.
#include "page_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ui::gtk {
namespace {

// The value of `text`, which must parse.
JsonValue Parsed(const std::string& text) {
  std::string error;
  std::optional<JsonValue> v = ParseRequest(text, &error);
  EXPECT_TRUE(v) << text << ": " << error;
  return v ? std::move(*v) : JsonValue{};
}

// The reason `text` is refused; empty when it parses.
std::string Refusal(const std::string& text) {
  std::string error;
  return ParseRequest(text, &error) ? "" : error;
}

std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(PageRequest, ReadsEveryFormOfValueAsJsonParseDoes) {
  const JsonValue v = Parsed(
      " {\"op\":\"call\",\"args\":[null,true,false,0,-0,42,-1.25,0.1,1e-7,5e-324,"
      "1.7976931348623157e308,\"\",\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\","
      "\"\\ud800x\",\"\\udc00\",\"é\",{},[]],\"op\":\"get\"}\n");
  ASSERT_TRUE(v.object());
  EXPECT_EQ(*v.Find("op")->string(), "get");  // the last of a name, as JSON.parse keeps it
  EXPECT_EQ(v.Find("none"), nullptr);
  const JsonValue::Array& a = *v.Find("args")->array();
  ASSERT_EQ(a.size(), 18u);
  EXPECT_TRUE(a[0].is_null());
  EXPECT_TRUE(*a[1].boolean());
  EXPECT_FALSE(*a[2].boolean());
  const double numbers[] = {0.0, -0.0, 42.0, -1.25, 0.1, 1e-7, 5e-324, 1.7976931348623157e308};
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(a[3 + i].number()) << i;
    EXPECT_EQ(*a[3 + i].number(), numbers[i]) << i;
    EXPECT_EQ(std::signbit(*a[3 + i].number()), std::signbit(numbers[i])) << i;
  }
  EXPECT_EQ(*a[11].string(), "");
  EXPECT_EQ(*a[12].string(), "a\"\\/\b\f\n\r\t\u00e9\U0001F600");
  EXPECT_EQ(*a[13].string(), "\uFFFDx");  // lone surrogates
  EXPECT_EQ(*a[14].string(), "\uFFFD");
  EXPECT_EQ(*a[15].string(), "é");
  EXPECT_TRUE(a[16].object() && a[16].object()->empty());
  EXPECT_TRUE(a[17].array() && a[17].array()->empty());
}

TEST(PageRequest, TextThatIsNoJsonIsRefusedWithWhereItFails) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "at byte 0"},
      {"{\"a\":1} x", "text after the request's value at byte 8"},
      {"[1 2]", "not parted by commas"},
      {"[1,]", "no value"},
      {"{\"a\" 1}", "without ':'"},
      {"{a:1}", "without a name"},
      {"{\"a\":1,}", "without a name"},
      {"[", "the end of the text"},
      {"[1", "an unclosed list"},
      {"{\"a\":1", "an unclosed object"},
      {"\"abc", "an unclosed string"},
      {"\"a\tb\"", "a control character"},
      {"\"\\x\"", "an unknown escape"},
      {"\"\\u12xy\"", "not hexadecimal"},
      {"\"\\u12", "a short \\u escape"},
      {"tru", "an unknown word"},
      {"nul", "an unknown word"},
      {"01", "text after"},
      {"+1", "no value"},
      {".5", "no value"},
      {"1.", "digits after its point"},
      {"1e", "digits in its exponent"},
      {"-", "no value"},
      {"NaN", "no value"},
      {"1e999", "out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string refusal = Refusal(c.text);
    EXPECT_EQ(refusal.rfind("the request is no JSON text: ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
  }
}

TEST(PageRequest, SizeAndDepthBeyondTheirBoundsAreRefusedWithTheBound) {
  const std::string size = "the request is larger than 1048576 bytes";
  const std::string depth = "the request is nested deeper than 32 levels";
  // A string filling the bound exactly, and one byte more.
  const std::string full = "\"" + std::string(kMaxRequestBytes - 2, 'x') + "\"";
  EXPECT_EQ(Refusal(full), "");
  EXPECT_EQ(Refusal(full + " "), size);
  // A call of a million arguments.
  std::string million = "{\"op\":\"call\",\"args\":[0";
  for (int i = 1; i < 1000000; ++i) million += ",0";
  EXPECT_EQ(Refusal(million + "]}"), size);
  // Lists and objects at the bound, one level past it and 100,000 past it.
  EXPECT_EQ(Refusal(Nested(kMaxRequestDepth)), "");
  EXPECT_EQ(Refusal(Nested(kMaxRequestDepth + 1)), depth);
  EXPECT_EQ(Refusal(std::string(100000, '[')), depth);
  std::string objects;
  for (int i = 0; i < kMaxRequestDepth + 1; ++i) objects += "{\"a\":";
  EXPECT_EQ(Refusal(objects + "1" + std::string(kMaxRequestDepth + 1, '}')), depth);
}

// The reason the message `text` is refused; empty when it parses.
std::string MessageRefusal(const std::string& text) {
  std::string error;
  return ParseMessage(text, &error) ? "" : error;
}

TEST(PageRequest, AMessageIsOneRequestOrAListOfThemUnderTheSameBounds) {
  std::string error;
  const std::optional<PageMessage> one = ParseMessage(" {\"op\":\"get\"}", &error);
  ASSERT_TRUE(one) << error;
  EXPECT_FALSE(one->list);
  ASSERT_EQ(one->requests.size(), 1u);
  EXPECT_EQ(*one->requests[0].Find("op")->string(), "get");
  const std::optional<PageMessage> list =
      ParseMessage("\n [{\"op\":\"get\"}, 42, {\"op\":\"call\"}]", &error);
  ASSERT_TRUE(list) << error;
  EXPECT_TRUE(list->list);
  ASSERT_EQ(list->requests.size(), 3u);
  EXPECT_EQ(*list->requests[0].Find("op")->string(), "get");
  EXPECT_EQ(*list->requests[1].number(), 42);
  EXPECT_EQ(*list->requests[2].Find("op")->string(), "call");
  const std::optional<PageMessage> none = ParseMessage("[]", &error);
  ASSERT_TRUE(none) << error;
  EXPECT_TRUE(none->list && none->requests.empty());

  const std::string size = "the request is larger than 1048576 bytes";
  const std::string depth = "the request is nested deeper than 32 levels";
  // Each request of a list may nest as deep as one alone, the list not counted.
  EXPECT_EQ(MessageRefusal("[" + Nested(kMaxRequestDepth) + "," + Nested(1) + "]"), "");
  EXPECT_EQ(MessageRefusal("[{}," + Nested(kMaxRequestDepth + 1) + "]"), depth);
  EXPECT_EQ(MessageRefusal(Nested(kMaxRequestDepth + 1)), "");  // a list of one at the bound
  EXPECT_EQ(MessageRefusal("{\"a\":" + Nested(kMaxRequestDepth) + "}"), depth);
  // The size bound is the whole message's, however it is shared.
  const std::string half = "\"" + std::string(kMaxRequestBytes / 2, 'x') + "\"";
  EXPECT_EQ(MessageRefusal("[" + half + "]"), "");
  EXPECT_EQ(MessageRefusal("[" + half + "," + half + "]"), size);
  const std::string list_refusal = MessageRefusal("[{},");
  EXPECT_EQ(list_refusal.rfind("the request is no JSON text: ", 0), 0u) << list_refusal;
}

}  // namespace
}  // namespace ui::gtk
