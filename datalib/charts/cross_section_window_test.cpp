/*
 * Exercises the cross-section control end to end. Each test builds one or more Chart fixtures (a
 * FlowData bound to a 400 × 300 window), sets a geometry, paints through Painted and checks pixel
 * colours, counts or inked regions. The tests cover registration, defaults and dispatch ids, then
 * trapezoid, round and irregular ground. They also cover labels in feet, repainting only when
 * dirty, click events to several sinks, degenerate views that draw only the frame, and extreme
 * inputs that must still finish.
 */
#include "tessaronlib/cross_section_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "charts/chart_test_util.h"
#include "com/connection_point.h"
#include "com/registry.h"
#include "com/runtime.h"

namespace tessaronlib {
namespace {

using graphics::Argb;
using graphics::kBlack;
using graphics::kWhite;
using testing::Painted;

constexpr Argb kGround = 0xFF9BC29B;  // translucent green over white
constexpr Argb kGrid = 0xFFA9A9A9;

// Any value other than VARIANT_FALSE counts as true.
bool IsTrue(VARIANT_BOOL b) { return b != VARIANT_FALSE; }

// A 400 × 300 cross-section of a FlowData, both in metres.
struct Chart {
  Chart() {
    flow_data = CreateComObject<IFlowData>(kClsidFlowData);
    window = CreateComObject<ICrossSectionWindow>(kClsidCrossSectionWindow);
    view = QueryAs<IControlView>(window.get());
    EXPECT_TRUE(flow_data && window && view);
    view->SetExtent(400, 300);
    // The FlowData is attached after the size is set, so the first paint already has something to
    // draw.
    window->put_FlowData(flow_data.get());
  }
  void Trapezoid(double top, double bottom, double depth) {
    flow_data->put_GeometryType(1);
    flow_data->put_TrapezoidTop(top);
    flow_data->put_TrapezoidBottom(bottom);
    flow_data->put_TrapezoidDepth(depth);
  }
  // Points are inserted in the order given and are not sorted, which lets a test build an
  // out-of-order section.
  void Points(std::initializer_list<std::pair<double, double>> points) {
    flow_data->put_GeometryType(0);
    LONG i = 0;
    for (auto [x, y] : points) {
      flow_data->InsertPoint(i);
      flow_data->PutPoint(i++, "", x, y);
    }
  }
  ComPtr<IFlowData> flow_data;
  ComPtr<ICrossSectionWindow> window;
  ComPtr<IControlView> view;
};

TEST(CrossSectionWindow, RegistrationDefaultsAndDispatch) {
  for (const char* progid :
       {"TessaronLib.CrossSectionWindow", "TessaronLib.CrossSectionWindow.1"}) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(progid, &clsid), S_OK) << progid;
    EXPECT_EQ(clsid, kClsidCrossSectionWindow);
  }
  Chart c;
  VARIANT_BOOL border = VARIANT_FALSE;
  LONG x = 0, y = 0;
  std::string unit;
  c.window->get_DrawBorder(&border);
  c.window->get_XAxisSize(&x);
  c.window->get_YAxisSize(&y);
  c.window->get_DistanceUnit(&unit);
  EXPECT_TRUE(IsTrue(border));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(unit, "m");
  ComPtr<IFontDisp> font;
  ASSERT_EQ(c.window->get_Font(font.put()), S_OK);
  // These are the same font parameters that FinalConstruct creates.
  EXPECT_EQ(graphics::DescribeFont(font.get()), (graphics::FontDesc{"Arial", 7, 300}));

  // By name, as page scripts call.
  struct Member {
    const char* name;
    DISPID id;
  };
  for (const Member& m :
       {Member{"FlowData", 1001}, Member{"Redraw", 1002}, Member{"XTitle", 1003},
        Member{"YTitle", 1004}, Member{"DistanceUnit", 1005}, Member{"DrawBorder", 1006},
        Member{"XAxisSize", 1007}, Member{"YAxisSize", 1008}, Member{"Font", 1009}}) {
    DISPID id = 0;
    EXPECT_EQ(c.window->GetIDsOfNames(m.name, &id), S_OK) << m.name;
    EXPECT_EQ(id, m.id) << m.name;
  }
  std::vector<Variant> args{Variant(LONG{40})};
  // Property put by DISPID, as a script would do it; 1007 is XAxisSize.
  EXPECT_EQ(c.window->Invoke(1007, DISPATCH_PROPERTYPUT, args, nullptr), S_OK);
  c.window->get_XAxisSize(&x);
  EXPECT_EQ(x, 40);
  Variant got;
  EXPECT_EQ(c.window->Invoke(1001, DISPATCH_PROPERTYGET, {}, &got), S_OK);
  // The getter hands the FlowData back as a dispatch pointer to the same object.
  EXPECT_EQ(QueryAs<IFlowData>(got.pdispVal()), c.flow_data);

  // The distance unit converts from "m" or is refused.
  EXPECT_EQ(c.window->put_DistanceUnit("ft"), S_OK);
  EXPECT_EQ(c.window->put_DistanceUnit("kg"), E_INVALIDARG);
  c.window->get_DistanceUnit(&unit);
  EXPECT_EQ(unit, "ft");
}

TEST(CrossSectionWindow, TrapezoidGroundGridAxesAndFrame) {
  Chart c;
  c.Trapezoid(4, 2, 1);
  c.window->put_XTitle("Distance (m)");
  c.window->put_YTitle("Elevation (m)");
  const Painted p(c.window.get());
  ASSERT_EQ(p.hr(), S_OK);
  // The plot is (55, 5) 340 × 240; x view -0.4 … 4.4, y view -0.1 … 1.1.
  struct Probe {
    int x, y;
    Argb color;
  };
  for (const Probe& k : {
           // Worked numbers: 4.8 m over 340 px is about 70.8 px/m, so x = 0 falls at 55 + 0.4 ×
           // 70.8 ≈ 83. 1.2 m over 240 px is 200 px/m, so y = 0 falls at 5 + 1.1 × 200 = 225. At y
           // = 35 (0.95 m), the left bank's slope from (0, 1) to (1, 0) is at x = 0.05 m, which is
           // about pixel 87.
           Probe{70, 165, kGround}, Probe{380, 165, kGround},  // ground on both banks
           Probe{190, 160, kWhite},                            // the channel
           Probe{70, 15, kWhite},                              // above the ground
           Probe{80, 35, kGround}, Probe{95, 35, kWhite},      // the left bank ends at x ≈ 87
           Probe{355, 35, kWhite}, Probe{372, 35, kGround},    // the right one starts at 362
           Probe{200, 235, kGround}, Probe{200, 215, kWhite},  // the bed at y = 225
           Probe{55, 100, kBlack}, Probe{395, 100, kBlack},    // the frame
           Probe{200, 5, kBlack}, Probe{200, 245, kBlack}, Probe{0, 0, kBlack},
           Probe{399, 150, kBlack},                         // the control's outline
           Probe{83, 247, kBlack}, Probe{84, 247, kWhite},  // the dotted tick of 0.0
       })
    EXPECT_TRUE(p.Is(k.x, k.y, k.color)) << k.x << "," << k.y << ": " << std::hex << p.At(k.x, k.y);
  // The grid line of x = 1 m: dots on every other pixel, under the ground too.
  for (int y = 100; y < 112; ++y) EXPECT_EQ(p.Is(154, y, kGrid), y % 2 == 1) << y;
  // Here the ground lies over a grid dot, so the pixel is not the plain ground colour.
  EXPECT_FALSE(p.Is(154, 237, kGround));

  // Labels below the x ticks 0 … 4 and beside the y ticks 0.0 … 1.0; none for the -1 skipped.
  for (int t = 0; t <= 4; ++t) {
    // Tick t sits at 55 + (t + 0.4) × 340 / 4.8; for example, t = 0 gives 83 and t = 4 gives 366.
    const int x = static_cast<int>(55 + (t + 0.4) * 340 / 4.8);
    EXPECT_TRUE(p.Ink(x - 6, 249, x + 6, 262)) << t;
  }
  // The y ticks are 0.2 m apart, which is 40 px: 0.0 sits near y = 225 and 1.0 near y = 25.
  for (int t = 0; t <= 5; ++t) EXPECT_TRUE(p.Ink(25, 220 - 40 * t, 50, 230 - 40 * t)) << t;
  EXPECT_FALSE(p.Ink(5, 249, 20, 270));
  EXPECT_TRUE(p.Ink(150, 275, 300, 294));  // the x title
  EXPECT_TRUE(p.Ink(5, 60, 17, 190));      // the y title, turned, in the band's left quarter

  c.window->put_DrawBorder(VARIANT_FALSE);
  // The border change shows only after the explicit Redraw.
  c.window->Redraw();
  EXPECT_TRUE(Painted(c.window.get()).Is(0, 0, kWhite));
}

TEST(CrossSectionWindow, InFeetTheLabelsCountFeetOverTheSamePicture) {
  Chart m, ft;
  m.Trapezoid(4, 2, 1);
  ft.Trapezoid(4, 2, 1);
  ft.flow_data->put_DistanceUnit("ft");
  ft.window->put_DistanceUnit("ft");
  const Painted pm(m.window.get()), pf(ft.window.get());
  // Ground is where green leads red, whatever grid line lies under it.
  const auto ground = [](Argb c) { return int((c >> 8) & 0xFF) - int((c >> 16) & 0xFF) > 20; };
  int differing = 0;
  for (int y = 6; y < 245; ++y)
    for (int x = 56; x < 395; ++x) differing += ground(pm.At(x, y)) != ground(pf.At(x, y));
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(pf.Is(80, 35, kGround) && pf.Is(95, 35, kWhite) && pf.Is(200, 235, kGround));
  // Ticks every 2 ft: the one of 2 ft at x = 126, where metres have none.
  EXPECT_TRUE(pf.Is(126, 247, kBlack));
  EXPECT_TRUE(pm.Is(126, 247, kWhite));
}

TEST(CrossSectionWindow, RoundChannelsStayRoundAndIrregularOnesHaveNoMargin) {
  Chart c;
  c.flow_data->put_GeometryType(2);
  c.flow_data->put_RoundDiameter(1);
  const Painted p(c.window.get());
  // The pipe: a circle of radius 100 about (175, 125), cut from ground that ends at x = 295.
  struct Probe {
    int x, y;
    Argb color;
  };
  for (const Probe& k : {Probe{175, 125, kWhite}, Probe{265, 125, kWhite}, Probe{175, 35, kWhite},
                         Probe{175, 215, kWhite}, Probe{85, 125, kWhite}, Probe{285, 125, kGround},
                         Probe{65, 125, kGround}, Probe{175, 15, kGround}, Probe{175, 235, kGround},
                         Probe{300, 125, kWhite}, Probe{380, 125, kWhite}})
    EXPECT_TRUE(p.Is(k.x, k.y, k.color)) << k.x << "," << k.y << ": " << std::hex << p.At(k.x, k.y);

  Chart v;
  // The x values go 0, 5, 3, 10, so the section is out of order.
  v.Points({{0, 2}, {5, 0}, {3, 1}, {10, 2}});
  const Painted q(v.window.get());
  EXPECT_TRUE(q.Is(57, 240, kGround));   // from the plot's left edge
  EXPECT_TRUE(q.Is(393, 240, kGround));  // to its right edge
  EXPECT_TRUE(q.Is(200, 60, kWhite));
  // Drawing checked the points, which are out of order.
  std::string p1, p2, p3, key;
  v.flow_data->get_Error(&p1, &p2, &p3, &key);
  // The error is recorded by CheckPoints, which Ground calls while drawing.
  EXPECT_EQ(key, "AllSectionPointsMustBeInOrder");
}

TEST(CrossSectionWindow, RendersOnlyWhenDirty) {
  Chart c;
  c.window->put_FlowData(nullptr);
  // At returns 0 where nothing was painted at all.
  EXPECT_EQ(Painted(c.window.get()).At(0, 0), 0u);  // nothing to draw yet

  c.window->put_FlowData(c.flow_data.get());
  c.Trapezoid(4, 2, 1);
  // put_FlowData and the geometry setters do not invalidate, so this paint is still clean.
  EXPECT_EQ(Painted(c.window.get()).At(0, 0), 0u);  // that paint was clean: not yet
  c.window->Redraw();
  EXPECT_TRUE(Painted(c.window.get()).Is(120, 150, kGround));  // the left bank's slope
  c.flow_data->put_TrapezoidBottom(4);                         // vertical banks
  EXPECT_TRUE(Painted(c.window.get()).Is(120, 150, kGround));  // a clean paint: the cache
  c.window->Redraw();
  EXPECT_TRUE(Painted(c.window.get()).Is(120, 150, kWhite));

  c.flow_data->put_TrapezoidBottom(2);
  ComPtr<IFontDisp> font = graphics::CreateFontDisp(graphics::FontDesc{"Arial", 9});
  EXPECT_EQ(c.window->put_Font(font.get()), S_OK);  // a new font redraws
  EXPECT_TRUE(Painted(c.window.get()).Is(120, 150, kGround));
  // The null font is refused, and get_Font still returns the 9-point font.
  EXPECT_EQ(c.window->put_Font(nullptr), E_POINTER);
  ComPtr<IFontDisp> kept;
  c.window->get_Font(kept.put());
  EXPECT_EQ(kept, font);

  // A new size repaints without Redraw.
  c.view->SetExtent(200, 150);  // a new size renders again at that size
  {
    const Painted p(c.window.get());
    EXPECT_TRUE(p.Is(199, 149, kBlack));
    EXPECT_TRUE(p.Is(150, 90, kGround));
  }
  // Detached, the control shows what it drew last.
  c.window->put_FlowData(nullptr);
  c.window->Redraw();
  // With no FlowData, CanRender is false, so the last picture stays even after Redraw.
  EXPECT_TRUE(Painted(c.window.get()).Is(150, 90, kGround));
}

// A page script's handler: records its calls and answers with `answer`.
class Sink : public ComObject<Sink, IDispatch> {
 public:
  // Every Invoke returns answer, so one sink can be made to fail.
  explicit Sink(HRESULT answer) : answer_(answer) {}
  HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant*) override {
    calls.push_back({id, flags, {args.begin(), args.end()}});
    return answer_;
  }
  struct Call {
    DISPID id;
    std::uint16_t flags;
    std::vector<Variant> args;
  };
  std::vector<Call> calls;

 private:
  HRESULT answer_;
};

TEST(CrossSectionWindow, ClicksReachEverySinkWithClientCoordinates) {
  Chart c;
  auto container = QueryAs<IConnectionPointContainer>(c.window.get());
  ASSERT_TRUE(container);
  ComPtr<IConnectionPoint> events, notify;
  ASSERT_EQ(container->FindConnectionPoint(ICrossSectionWindowEvents::kIid, events.put()), S_OK);
  EXPECT_EQ(container->FindConnectionPoint(IPropertyNotifySink::kIid, notify.put()), S_OK);

  // Any failure code would do. Only the middle sink returns it.
  const HRESULT kFailed = MakeHresult(0x80020009);
  std::vector<ComPtr<Sink>> sinks{ComPtr<Sink>(new Sink(S_OK)), ComPtr<Sink>(new Sink(kFailed)),
                                  ComPtr<Sink>(new Sink(S_OK))};
  for (auto& s : sinks) {
    DWORD cookie = 0;
    ASSERT_EQ(events->Advise(static_cast<IDispatch*>(s.get()), &cookie), S_OK);
  }
  // All three sinks must be called despite the middle failure, and the call reports that failure.
  // The left button is passed as button 0.
  EXPECT_EQ(c.view->LeftButtonDown(12, 34), kFailed);
  for (auto& s : sinks) {
    ASSERT_EQ(s->calls.size(), 1u);
    const auto& call = s->calls[0];
    EXPECT_EQ(call.id, 1);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    ASSERT_EQ(call.args.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call.args[i].vt(), VT_I4);
    EXPECT_EQ(call.args[0].lVal(), 0);
    EXPECT_EQ(call.args[1].lVal(), 12);
    EXPECT_EQ(call.args[2].lVal(), 34);
  }
}

TEST(CrossSectionWindow, ViewsWithoutSizeDrawTheFrameOnly) {
  struct Case {
    const char* what;
    void (*set)(Chart&);
    int width;
  };
  for (const Case& k : {
           // The diameter is left at its default, giving a round section with nothing to draw.
           Case{"round of diameter 0", [](Chart& c) { c.flow_data->put_GeometryType(2); }, 400},
           Case{"trapezoid of depth 0", [](Chart& c) { c.Trapezoid(4, 2, 0); }, 400},
           Case{"trapezoid of no width", [](Chart& c) { c.Trapezoid(0, 0, 1); }, 400},
           Case{"ellipse of no width",
                [](Chart& c) {
                  c.flow_data->put_GeometryType(3);
                  c.flow_data->put_EllipseHeight(1);
                },
                400},
           Case{"one irregular point",
                [](Chart& c) {
                  c.Points({{1, 1}});
                },
                400},
           Case{"equal x values",
                [](Chart& c) {
                  c.Points({{1, 0}, {1, 2}});
                },
                400},
           Case{"a control smaller than its margins", [](Chart& c) { c.Trapezoid(4, 2, 1); }, 60},
       }) {
    Chart c;
    k.set(c);
    c.view->SetExtent(k.width, 300);
    const Painted p(c.window.get());
    ASSERT_EQ(p.hr(), S_OK) << k.what;
    // The plot leaves 60 px of width and 60 px of height to the margins. At width 60 nothing is
    // left, so no frame is drawn.
    const int plot_w = k.width - 60, plot_h = 240;
    // Outline pixels of a rectangle drawn inclusively. For example, 340 × 240 gives 2 × 341 + 2 ×
    // 241 − 4 = 1160.
    const int frame = plot_w > 0 ? 2 * (plot_w + 1) + 2 * (plot_h + 1) - 4 : 0;
    // Pixels inside the control's 1-pixel outline.
    const int inside = (k.width - 2) * 298;
    EXPECT_EQ(p.Count(1, 1, k.width - 2, 298, kWhite), inside - frame) << k.what;
    EXPECT_EQ(p.Count(1, 1, k.width - 2, 298, kBlack), frame) << k.what;
    EXPECT_TRUE(p.Is(0, 0, kBlack)) << k.what;
  }
}

TEST(CrossSectionWindow, ExtremeCoordinatesAndBandsFinish) {
  Chart far;
  far.Points({{1e17, 0}, {1e17 + 16, 10}});  // a step of 5 is lost in rounding at 1e17
  EXPECT_EQ(Painted(far.window.get()).hr(), S_OK);

  for (auto [x_band, y_band] :
       {std::pair{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {-1000000000, 50}, {50, -1000000000}}) {
    Chart c;
    c.Trapezoid(4, 2, 1);
    c.window->put_XAxisSize(x_band);
    c.window->put_YAxisSize(y_band);
    EXPECT_EQ(Painted(c.window.get()).hr(), S_OK) << x_band << " " << y_band;
  }
}

}  // namespace
}  // namespace tessaronlib
