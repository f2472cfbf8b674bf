/*
 * Implements the font interface over one FontDesc held by value. CreateFontDisp wraps a copy of a
 * description in a FontObject, and DescribeFont reads a description back out of any IFontDisp
 * through its getters. Callers reach the getters and setters either directly or by name and DISPID
 * through the dispatch table at the end, which pairs each property's get and put under one id.
 * Setters refuse sizes and weights out of range and then leave the description as it was. Bold is
 * not stored; it is read from and written to the weight.
 */
#include "graphics/font.h"

#include <cmath>

#include "com/object.h"

namespace graphics {
namespace {

class FontObject : public DualObject<FontObject, IFontDisp> {
 public:
  explicit FontObject(FontDesc desc) : desc_(std::move(desc)) {}

  HRESULT get_Name(std::string* out) override { return Out(desc_.name, out); }
  HRESULT put_Name(const std::string& name) override {
    desc_.name = name;
    return S_OK;
  }
  HRESULT get_Size(double* out) override { return Out(desc_.size_points, out); }
  HRESULT put_Size(double points) override {
    // The test is written as !(points > 0.0) so that NaN, for which every comparison is false, is
    // refused too; isfinite then refuses infinity. For example, 0 and -3 fail, while 12.5 is
    // stored.
    if (!(points > 0.0) || !std::isfinite(points)) return E_INVALIDARG;
    desc_.size_points = points;
    return S_OK;
  }
  HRESULT get_Bold(VARIANT_BOOL* out) override {
    // Bold is derived from the weight: 600 reads as bold, 599 does not.
    return Out(ToVariantBool(desc_.weight >= 600), out);
  }
  HRESULT put_Bold(VARIANT_BOOL bold) override {
    // Writing Bold replaces the weight outright, so turning bold off from a weight of 800 leaves
    // kWeightRegular.
    desc_.weight = bold ? kWeightBold : kWeightRegular;
    return S_OK;
  }
  HRESULT get_Italic(VARIANT_BOOL* out) override { return Out(ToVariantBool(desc_.italic), out); }
  HRESULT put_Italic(VARIANT_BOOL italic) override { return Set(&desc_.italic, italic); }
  HRESULT get_Underline(VARIANT_BOOL* out) override {
    return Out(ToVariantBool(desc_.underline), out);
  }
  HRESULT put_Underline(VARIANT_BOOL underline) override {
    return Set(&desc_.underline, underline);
  }
  HRESULT get_Strikethrough(VARIANT_BOOL* out) override {
    return Out(ToVariantBool(desc_.strikethrough), out);
  }
  HRESULT put_Strikethrough(VARIANT_BOOL strikethrough) override {
    return Set(&desc_.strikethrough, strikethrough);
  }
  HRESULT get_Weight(SHORT* out) override { return Out(static_cast<SHORT>(desc_.weight), out); }
  HRESULT put_Weight(SHORT weight) override {
    // The range is 0 to 1000 inclusive; 1001 returns E_INVALIDARG and keeps the old weight.
    if (weight < 0 || weight > 1000) return E_INVALIDARG;
    desc_.weight = weight;
    return S_OK;
  }
  HRESULT get_Charset(SHORT* out) override { return Out(static_cast<SHORT>(desc_.charset), out); }
  HRESULT put_Charset(SHORT charset) override {
    desc_.charset = charset;
    return S_OK;
  }

 private:
  template <class T>
  static HRESULT Out(const T& v, T* out) {
    // A null out pointer returns E_POINTER and writes nothing.
    if (!out) return E_POINTER;
    *out = v;
    return S_OK;
  }
  static HRESULT Set(bool* field, VARIANT_BOOL v) {
    *field = v != VARIANT_FALSE;
    return S_OK;
  }

  FontDesc desc_;
};

}  // namespace

ComPtr<IFontDisp> CreateFontDisp(const FontDesc& desc) { return FontObject::Create(desc); }

FontDesc DescribeFont(IFontDisp* font) {
  FontDesc d;
  if (!font) return d;
  // A null font gives a default FontDesc. Name and size are read straight into d. The other
  // getters write to the scratch values b and s, which are copied only on success, so a failing
  // getter leaves that field at its default.
  VARIANT_BOOL b = VARIANT_FALSE;
  SHORT s = 0;
  font->get_Name(&d.name);
  font->get_Size(&d.size_points);
  if (SUCCEEDED(font->get_Weight(&s))) d.weight = s;
  if (SUCCEEDED(font->get_Charset(&s))) d.charset = s;
  if (SUCCEEDED(font->get_Italic(&b))) d.italic = b != VARIANT_FALSE;
  if (SUCCEEDED(font->get_Underline(&b))) d.underline = b != VARIANT_FALSE;
  if (SUCCEEDED(font->get_Strikethrough(&b))) d.strikethrough = b != VARIANT_FALSE;
  return d;
}

}  // namespace graphics

const DispatchTable<IFontDisp>& GetDispatchTable(IFontDisp*) {
  using I = IFontDisp;
  // The get and put of each property share one DISPID, and the dispatch flag picks the accessor.
  // Bold (3) and Weight (7) are separate ids over the same stored weight.
  static const DispatchTable<IFontDisp> table{
      DispGet<&I::get_Name>("Name", 0),
      DispPut<&I::put_Name>("Name", 0),
      DispGet<&I::get_Size>("Size", 2),
      DispPut<&I::put_Size>("Size", 2),
      DispGet<&I::get_Bold>("Bold", 3),
      DispPut<&I::put_Bold>("Bold", 3),
      DispGet<&I::get_Italic>("Italic", 4),
      DispPut<&I::put_Italic>("Italic", 4),
      DispGet<&I::get_Underline>("Underline", 5),
      DispPut<&I::put_Underline>("Underline", 5),
      DispGet<&I::get_Strikethrough>("Strikethrough", 6),
      DispPut<&I::put_Strikethrough>("Strikethrough", 6),
      DispGet<&I::get_Weight>("Weight", 7),
      DispPut<&I::put_Weight>("Weight", 7),
      DispGet<&I::get_Charset>("Charset", 8),
      DispPut<&I::put_Charset>("Charset", 8),
  };
  return table;
}
