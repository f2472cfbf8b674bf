/*
 * Checks three things: a font made from a FontDesc describes itself back unchanged, properties put
 * by name through the dispatch interface reach the description, and Bold, Size and Weight relate
 * to each other and refuse out-of-range values.
 */
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <vector>

namespace graphics {
namespace {

TEST(FontObject, PropertiesByNameAndTheDescriptionTheyMake) {
  const FontDesc start{"Arial", 7, 300};
  ComPtr<IFontDisp> font = CreateFontDisp(start);
  ASSERT_TRUE(font);
  EXPECT_EQ(DescribeFont(font.get()), start);

  struct Put {
    const char* name;
    Variant value;
  };
  // "size" in lower case must still resolve to the Size property. Charset is passed as a LONG and
  // still has to land in the SHORT property.
  for (const Put& p : {Put{"Name", Variant("Liberation Serif")}, Put{"size", Variant(12.5)},
                       Put{"Italic", Variant(true)}, Put{"Underline", Variant(true)},
                       Put{"Strikethrough", Variant(true)}, Put{"Charset", Variant(LONG{2})}}) {
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(font->GetIDsOfNames(p.name, &id), S_OK) << p.name;
    std::vector<Variant> args{p.value};
    EXPECT_EQ(font->Invoke(id, DISPATCH_PROPERTYPUT, args, nullptr), S_OK) << p.name;
  }
  // Weight stays 300 because it was not among the puts.
  EXPECT_EQ(DescribeFont(font.get()),
            (FontDesc{"Liberation Serif", 12.5, 300, 2, true, true, true}));

  // Bold is a weight of 600 and more.
  VARIANT_BOOL bold = VARIANT_TRUE;
  font->get_Bold(&bold);
  EXPECT_EQ(bold, VARIANT_FALSE);
  font->put_Bold(VARIANT_TRUE);
  EXPECT_EQ(DescribeFont(font.get()).weight, kWeightBold);
  font->put_Weight(600);
  font->get_Bold(&bold);
  EXPECT_EQ(bold, VARIANT_TRUE);

  // Sizes not above 0 and weights outside 0 … 1000 are refused and change nothing.
  for (double size : {0.0, -3.0}) EXPECT_EQ(font->put_Size(size), E_INVALIDARG);
  EXPECT_EQ(font->put_Weight(1001), E_INVALIDARG);
  EXPECT_EQ(DescribeFont(font.get()).size_points, 12.5);
  EXPECT_EQ(DescribeFont(font.get()).weight, 600);
  EXPECT_EQ(DescribeFont(nullptr), FontDesc{});
}

}  // namespace
}  // namespace graphics
