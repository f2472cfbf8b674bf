// CrossSectionWindow: properties, events and the rendering of the cross-section.
#include "charts/cross_section_window_object.h"

#include <vector>

#include "base/type_library.h"
#include "common/base_calls.h"

namespace tessaronlib {
namespace {

// Source name given both to the object tracker and to each ComBoundary call in this file.
constexpr const char* kSource = "TessaronLib.CrossSectionWindow";
constexpr graphics::Argb kGroundFill = 0x64006400;
constexpr graphics::Argb kGroundLine = 0x64003200;

// Shared by the plain getters: writes v through out and returns S_OK, or returns E_POINTER without
// writing when out is null.
template <class T>
HRESULT Out(const T& v, T* out) {
  if (!out) return E_POINTER;
  *out = v;
  return S_OK;
}

}  // namespace

// The events point is kept in events_ for Fire_OnMClick. The IPropertyNotifySink point is only
// registered, so clients can still find it by its IID.
CrossSectionWindow::CrossSectionWindow() : tracker_(kSource) {
  events_ = &AddConnectionPoint(ICrossSectionWindowEvents::kIid);
  AddConnectionPoint(IPropertyNotifySink::kIid, false);
}

// Both metre_ and unit_ start as "m", which matches the default unit_scale_ of 1.0. The lambda
// runs inside ComBoundary, which supplies the HRESULT returned here.
HRESULT CrossSectionWindow::FinalConstruct() {
  return ComBoundary(ICrossSectionWindow::kIid, kSource, [&] {
    unit_manager_ = base_calls::Create<IUnitManager>(base::kClsidUnitManager);
    Check<IUnitManager>(unit_manager_->get_Item("m", metre_.put()));
    Check<IUnitManager>(unit_manager_->get_Item("m", unit_.put()));
    // A lookup that reports success but yields no unit still fails construction.
    if (!metre_ || !unit_) return E_POINTER;
    // Both axes share font_, so get_Font returns the font the labels are drawn with.
    font_ = graphics::CreateFontDisp(graphics::FontDesc{"Arial", 7, 300});
    x_axis_.SetFont(font_.get());
    y_axis_.SetFont(font_.get());
    return S_OK;
  });
}

// ---- Properties ----

HRESULT CrossSectionWindow::get_FlowData(IFlowData** out) {
  if (!out) return E_POINTER;
  return flow_data_.CopyTo(out);
}

// Only stores the pointer and does not invalidate, so a clean paint keeps showing the old picture
// until Redraw. A null pointer makes CanRender false.
HRESULT CrossSectionWindow::put_FlowData(IFlowData* flow_data) {
  flow_data_ = flow_data;
  return S_OK;
}

// Marks the control dirty; paints in between reuse what was drawn last.
HRESULT CrossSectionWindow::Redraw() {
  Invalidate();
  return S_OK;
}

// Only the axis keeps the title; it appears at the next render.
HRESULT CrossSectionWindow::put_XTitle(const std::string& title) {
  x_axis_.SetTitle(title);
  return S_OK;
}

HRESULT CrossSectionWindow::put_YTitle(const std::string& title) {
  y_axis_.SetTitle(title);
  return S_OK;
}

HRESULT CrossSectionWindow::get_DistanceUnit(std::string* out) {
  if (!out) return E_POINTER;
  return unit_->get_Name(out);
}

// Looks up the unit by name, then asks the metre unit for the conversion from metres into it. Only
// the scale is kept, and the offset is dropped. Nothing is redrawn.
HRESULT CrossSectionWindow::put_DistanceUnit(const std::string& name) {
  return ComBoundary(ICrossSectionWindow::kIid, kSource, [&] {
    ComPtr<IUnit> unit;
    Check<IUnitManager>(unit_manager_->get_Item(name, unit.put()));
    std::string unit_name;
    Check<IUnit>(base_calls::Require<IUnit>(unit.get())->get_Name(&unit_name));
    LONG status = -1;
    double scale = 1.0, offset = 0.0;
    Check<IUnitConversion>(base_calls::Require<IUnitConversion>(metre_.get())
                               ->GetConversion(unit_name, &status, &scale, &offset));
    // A nonzero status rejects the name before any member changes, so unit_ and unit_scale_ always
    // describe the same unit. For example, "kg" is refused and the previous unit stays.
    if (status != 0) return E_INVALIDARG;
    unit_ = unit;
    unit_scale_ = scale;
    return S_OK;
  });
}

HRESULT CrossSectionWindow::get_DrawBorder(VARIANT_BOOL* out) { return Out(draw_border_, out); }

HRESULT CrossSectionWindow::put_DrawBorder(VARIANT_BOOL draw) {
  draw_border_ = draw;
  return S_OK;
}

HRESULT CrossSectionWindow::get_XAxisSize(LONG* out) { return Out(x_axis_size_, out); }

// No range check; any LONG, INT_MIN and INT_MAX included, goes on to LayOutCrossSection.
HRESULT CrossSectionWindow::put_XAxisSize(LONG size) {
  x_axis_size_ = size;
  return S_OK;
}

HRESULT CrossSectionWindow::get_YAxisSize(LONG* out) { return Out(y_axis_size_, out); }

HRESULT CrossSectionWindow::put_YAxisSize(LONG size) {
  y_axis_size_ = size;
  return S_OK;
}

HRESULT CrossSectionWindow::get_Font(IFontDisp** out) {
  if (!out) return E_POINTER;
  return font_.CopyTo(out);
}

HRESULT CrossSectionWindow::put_Font(IFontDisp* font) {
  // A null font is refused and the previous font stays in place.
  if (!font) return E_POINTER;
  font_ = font;
  x_axis_.SetFont(font);
  y_axis_.SetFont(font);
  // Unlike the title and size setters, a new font repaints at once.
  return Redraw();
}

// Dispatches event id 1 with button, x and y as LONG variants, in that order.
HRESULT CrossSectionWindow::Fire_OnMClick(LONG button, LONG x, LONG y) {
  std::vector<Variant> args{Variant(button), Variant(x), Variant(y)};
  return events_->Fire(1, args);
}

// ---- Drawing ----

charts::GroundShape CrossSectionWindow::Ground(const charts::SectionView& view,
                                               const charts::PixelRect& plot, int width,
                                               int height) {
  using namespace charts;
  // If the getter fails, type stays -1 and the default case draws no ground.
  LONG type = -1;
  flow_data_->get_GeometryType(&type);
  double a = 0, b = 0, c = 0;
  switch (type) {
    case kIrregular: {
      LONG count = 0;
      flow_data_->get_PointCount(&count);
      // A negative count is clamped to zero, so the vector is empty and the loop does not run.
      std::vector<SectionPointD> points(static_cast<std::size_t>(std::max<LONG>(count, 0)));
      for (LONG i = 0; i < count; ++i) flow_data_->GetPoint(i, "", &points[i].x, &points[i].y);
      GroundShape ground = IrregularGround(view, points, width, height);
      // The check runs only for two or more points, and its result is ignored. What matters is its
      // side effect on the FlowData's error.
      if (points.size() > 1) {
        // The check may record "AllSectionPointsMustBeInOrder" for the page to show.
        VARIANT_BOOL in_order = VARIANT_TRUE;
        flow_data_->CheckPoints(&in_order);
      }
      return ground;
    }
    // a, b and c are reused: top, bottom and depth here, diameter or width and height below.
    case kTrapezoid:
      flow_data_->get_TrapezoidTop(&a);
      flow_data_->get_TrapezoidBottom(&b);
      flow_data_->get_TrapezoidDepth(&c);
      return TrapezoidGround(view, plot, a, b, c, width, height);
    case kRound:
      flow_data_->get_RoundDiameter(&a);
      // ranges_.x_margin comes from Render, which computes ranges_ before it calls Ground.
      return RoundGround(view, plot, a, ranges_.x_margin, width, height);
    case kEllipse:
      flow_data_->get_EllipseWidth(&a);
      flow_data_->get_EllipseHeight(&b);
      return EllipseGround(view, plot, a, b, ranges_.x_margin, width, height);
    default:
      return {};
  }
}

void CrossSectionWindow::Render(graphics::Canvas& canvas) {
  using namespace charts;
  const int w = canvas.width(), h = canvas.height();
  // When the border is off, the outline is drawn in white, so pixel (0, 0) stays white.
  canvas.FillPixels(0, 0, w, h, graphics::kWhite);
  canvas.FramePixels(0, 0, w, h, draw_border_ ? graphics::kBlack : graphics::kWhite);

  // These defaults are used only if GetGeometryMinMax leaves the values unset.
  double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
  flow_data_->GetGeometryMinMax(&x_min, &x_max, &y_min, &y_max);
  LONG type = -1;
  flow_data_->get_GeometryType(&type);
  // The order matters. The ranges feed FitView, and Ground later reads ranges_. The distance unit
  // enters here only through unit_scale_.
  ranges_ = ComputeAxisRanges(x_min, x_max, y_min, y_max, unit_scale_, type);
  layout_ = LayOutCrossSection(w, h, x_axis_size_, y_axis_size_);
  // The flag is true only for round and elliptic sections. These are the shapes expected to keep
  // their proportions, for example a 1 m pipe drawn as a circle of radius 100 px.
  view_ = FitView(ranges_, layout_.plot, type == kRound || type == kEllipse);
  x_axis_.SetRange(view_.x_low, view_.x_high);
  x_axis_.SetStep(ranges_.x_step);
  y_axis_.SetRange(view_.y_low, view_.y_high);
  y_axis_.SetStep(ranges_.y_step);

  const PixelRect& plot = layout_.plot;
  // An undrawable view, such as a zero diameter or a single point, skips axes, grid and ground.
  // The plot frame below is still drawn.
  if (view_.drawable) {
    x_axis_.Draw(canvas, layout_.x_band);
    y_axis_.Draw(canvas, layout_.y_band);

    // The grid is drawn before the translucent ground, so its dots still show through it.
    const GridLines grid = ComputeGrid(view_, ranges_.x_step, ranges_.y_step, plot, w, h);
    const graphics::Pen dots{0xFFA9A9A9, 1, true};
    const PixelRect shown = ClampToSurface(plot, w, h);
    const double top = static_cast<double>(shown.top), bottom = static_cast<double>(shown.bottom());
    const double left = static_cast<double>(shown.left), right = static_cast<double>(shown.right());
    for (int x : grid.columns) canvas.Line({double(x), bottom}, {double(x), top}, dots);
    for (int y : grid.rows) canvas.Line({left, double(y)}, {right, double(y)}, dots);

    const GroundShape ground = Ground(view_, plot, w, h);
    graphics::Path path;
    for (const auto& line : ground.polylines) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        const graphics::PointD p{double(line[i].x), double(line[i].y)};
        // The first point of each polyline starts a new figure, so separate polylines are not
        // joined.
        i == 0 ? path.MoveTo(p) : path.LineTo(p);
      }
    }
    // The rectangle and ellipse share one path, and the inside of the ellipse comes out unpainted
    // (white). Any polylines are part of the same path too.
    if (!ground.rectangle.empty()) {
      path.AddRectangle(ToRect(ground.rectangle));
      path.AddEllipse(ground.ellipse);
    }
    canvas.FillPath(path, kGroundFill);
    canvas.StrokePath(path, graphics::Pen{kGroundLine, 3, false});
  }
  // The frame is drawn whenever the plot has size, clamped to the canvas, even when the view is
  // not drawable.
  if (!plot.empty()) canvas.StrokeRectangle(ToRect(ClampToSurface(plot, w, h)), graphics::Pen{});
}

}  // namespace tessaronlib
