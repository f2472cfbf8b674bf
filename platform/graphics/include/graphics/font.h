// Fonts of the drawing layer: a plain description for drawing, and the font object that
// controls hand to scripts (name, size, weight and style as properties).
#pragma once

#include <string>

#include "com/com_ptr.h"
#include "com/dispatch.h"
#include "com/dispatch_table.h"

namespace graphics {

// A font as drawing takes it. Sizes are points at 96 pixels per inch; weights run from 100
// (thin) over 400 (regular) to 900 (black). The character set is kept for scripts and not
// used: text is Unicode.
struct FontDesc {
  std::string name = "Arial";
  double size_points = 8.0;
  int weight = 400;
  int charset = 0;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

inline constexpr int kWeightRegular = 400;
inline constexpr int kWeightBold = 700;

}  // namespace graphics

// A font object: the properties of a FontDesc for scripts and controls.
struct IFontDisp : IDispatch {
  static constexpr IID kIid = MakeGuid("{BEF6E003-A874-101A-8BBA-00AA00300CAB}");

  // dispid 0. The face name.
  virtual HRESULT get_Name(std::string* out) = 0;
  virtual HRESULT put_Name(const std::string& name) = 0;
  // dispid 2. The size in points; put refuses a size that is not above 0 (E_INVALIDARG).
  virtual HRESULT get_Size(double* out) = 0;
  virtual HRESULT put_Size(double points) = 0;
  // dispid 3. TRUE for a weight of 600 and above; put sets the weight to 700 or 400.
  virtual HRESULT get_Bold(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_Bold(VARIANT_BOOL bold) = 0;
  // dispids 4, 5, 6. The styles.
  virtual HRESULT get_Italic(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_Italic(VARIANT_BOOL italic) = 0;
  virtual HRESULT get_Underline(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_Underline(VARIANT_BOOL underline) = 0;
  virtual HRESULT get_Strikethrough(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_Strikethrough(VARIANT_BOOL strikethrough) = 0;
  // dispid 7. The weight; put refuses one outside 0 … 1000 (E_INVALIDARG).
  virtual HRESULT get_Weight(SHORT* out) = 0;
  virtual HRESULT put_Weight(SHORT weight) = 0;
  // dispid 8. The character set, kept as given.
  virtual HRESULT get_Charset(SHORT* out) = 0;
  virtual HRESULT put_Charset(SHORT charset) = 0;
};

const DispatchTable<IFontDisp>& GetDispatchTable(IFontDisp*);

namespace graphics {

// A new font object holding `desc`.
ComPtr<IFontDisp> CreateFontDisp(const FontDesc& desc);
// What a font object holds now (the defaults of FontDesc for null).
FontDesc DescribeFont(IFontDisp* font);

}  // namespace graphics
