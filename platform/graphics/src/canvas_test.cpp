/*
 * Tests draw on White canvases and read pixels back through PixelAt, comparing them within
 * kTolerance. They cover pixel-aligned lines and blocks, the even-odd rule and alpha blending, bad
 * input that draws nothing, pie direction, font choice and measures, clipping, turned text,
 * wrapping and invalid UTF-8.
 */
#include "graphics/canvas.h"

#include <gtest/gtest.h>

#include <limits>

namespace graphics {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kTolerance = 6;  // levels per channel left to anti-aliasing

// A canvas on a white ground.
struct White : Canvas {
  // Painting the ground makes untouched pixels read kWhite instead of transparent 0.
  White(int w = 100, int h = 100) : Canvas(w, h) { FillPixels(0, 0, w, h, kWhite); }
  Argb At(int x, int y) { return PixelAt(surface(), x, y); }
  bool Is(int x, int y, Argb c) { return ColorDistance(At(x, y), c) <= kTolerance; }
  // Whether some pixel of the block is darker than mid-grey.
  bool Ink(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (((At(x, y) >> 8) & 0xFF) < 128) return true;
    return false;
  }
  // The bounding box of the dark pixels.
  RectD InkBox() {
    // Starting inverted, a canvas without ink gives a negative width and height.
    int x0 = width(), y0 = height(), x1 = -1, y1 = -1;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (((At(x, y) >> 8) & 0xFF) < 128) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
  }
};

TEST(Canvas, OnePixelPensCoverOneColumnAndDotsAlternate) {
  White c;
  c.Line({10, 5}, {10, 50}, Pen{});
  // A one-pixel grey dotted line: its first dash covers row 5, so odd rows are grey and even rows
  // white.
  c.Line({30, 5}, {30, 50}, Pen{0xFFA9A9A9, 1, true});
  for (int y = 5; y < 50; ++y) {
    EXPECT_TRUE(c.Is(10, y, kBlack)) << y;
    EXPECT_TRUE(c.Is(9, y, kWhite) && c.Is(11, y, kWhite)) << y;
    EXPECT_TRUE(c.Is(30, y, y % 2 == 1 ? 0xFFA9A9A9 : kWhite)) << y;
  }
  // Whole-pixel blocks and their frames have no smoothed edges.
  c.FillPixels(50, 50, 10, 10, 0xFF0000FF);
  c.FramePixels(70, 70, 10, 10, kBlack);
  EXPECT_EQ(c.At(50, 50), 0xFF0000FFu);
  EXPECT_EQ(c.At(59, 59), 0xFF0000FFu);
  EXPECT_EQ(c.At(60, 59), kWhite);
  EXPECT_EQ(c.At(70, 75), kBlack);
  EXPECT_EQ(c.At(79, 75), kBlack);
  EXPECT_EQ(c.At(75, 75), kWhite);
}

TEST(Canvas, PathsFillByTheEvenOddRuleAndBlendTheirAlpha) {
  White c;
  Path p;
  p.AddRectangle({10, 10, 80, 80});
  p.AddEllipse({30, 30, 40, 40});
  // Alpha 100 green over white: red is 255 · (1 − 100/255) = 155 (0x9B), green 100 + 155 · ...
  // rounds to 194 (0xC2).
  c.FillPath(p, 0x64006400);
  EXPECT_TRUE(c.Is(15, 15, 0xFF9BC29B));  // translucent green over white
  EXPECT_TRUE(c.Is(50, 50, kWhite));      // the ellipse is a hole
  EXPECT_TRUE(c.Is(95, 50, kWhite));
  // An open polyline is filled closed but outlined open.
  White d;
  Path tri;
  tri.MoveTo({10, 10});
  tri.LineTo({90, 10});
  tri.LineTo({90, 90});
  d.FillPath(tri, 0xFFFF0000);
  // The path has two edges and is stroked without its closing diagonal from (90, 90) to (10, 10).
  d.StrokePath(tri, Pen{kBlack, 1, false});
  EXPECT_TRUE(d.Is(80, 30, 0xFFFF0000));
  EXPECT_TRUE(d.Is(20, 80, kWhite));
  EXPECT_TRUE(d.Is(50, 10, kBlack));
  // Points just either side of the diagonal show the fill stops at it.
  EXPECT_TRUE(d.Is(45, 40, 0xFFFF0000));
  EXPECT_TRUE(d.Is(40, 45, kWhite));
  EXPECT_GT((d.At(50, 50) >> 16) & 0xFF, 200u);  // the closing edge is not outlined
}

TEST(Canvas, BadShapesDrawNothingAndLeaveTheSurfaceWorking) {
  White c;
  Path bad;
  bad.MoveTo({10, 10});
  bad.LineTo({kNaN, 50});
  bad.LineTo({50, 50});
  c.FillPath(bad, kBlack);
  c.Line({0, 0}, {kInf, 0}, Pen{});
  c.StrokeEllipse({20, 20, 0, 30}, Pen{});  // no width
  c.FillPie({20, 20, 30, 0}, 0, 90, kBlack);
  c.FillPie({20, 20, 30, 30}, kNaN, 90, kBlack);
  c.FillRectangle({10, 10, kInf, 10}, kBlack);
  c.DrawText("x", FontDesc{"Arial", 0.0}, PointD{10, 10}, kBlack);  // a font of no size
  c.DrawText("x", FontDesc{}, PointD{kNaN, 10}, kBlack);
  EXPECT_TRUE(c.ok());
  EXPECT_FALSE(c.Ink(0, 0, 99, 99));
  c.FillRectangle({40, 40, 20, 20}, kBlack);  // drawing goes on
  EXPECT_TRUE(c.Is(50, 50, kBlack));
  // 40000 pixels is beyond the largest image surface cairo makes.
  EXPECT_FALSE(Canvas(40000, 10).ok());
}

TEST(Canvas, PiesRunClockwiseFromTheXAxis) {
  struct Case {
    double start, sweep;
    bool top_right, bottom_right, bottom_left, top_left;
  };
  for (const Case& k :
       {Case{-90, 90, true, false, false, false}, Case{0, 180, false, true, true, false},
        Case{-90, -90, false, false, false, true}, Case{0, 900, true, true, true, true}}) {
    White c;
    c.FillPie({10, 10, 80, 80}, k.start, k.sweep, kBlack);
    EXPECT_EQ(c.Is(70, 30, kBlack), k.top_right) << k.start << " " << k.sweep;
    EXPECT_EQ(c.Is(70, 70, kBlack), k.bottom_right) << k.start << " " << k.sweep;
    EXPECT_EQ(c.Is(30, 70, kBlack), k.bottom_left) << k.start << " " << k.sweep;
    EXPECT_EQ(c.Is(30, 30, kBlack), k.top_left) << k.start << " " << k.sweep;
  }
}

TEST(Canvas, TextUsesLiberationSansAtNinetySixDotsPerInch) {
  EXPECT_EQ(FontFamilyUsed(FontDesc{"Arial", 8}), "Liberation Sans");
  White c(200, 100);
  const TextSize small = c.MeasureText("0.0", FontDesc{"Arial", 7});
  const TextSize large = c.MeasureText("0.0", FontDesc{"Arial", 14});
  // 7 points are 9.3 pixels; Liberation Sans lines are 1.15 em high.
  EXPECT_NEAR(small.height, 7 * 96 / 72.0 * 1.15, 1.5);
  // Doubling the size should about double the width.
  EXPECT_NEAR(large.width / small.width, 2.0, 0.25);
  const TextSize bold = c.MeasureText("Stage", FontDesc{"Arial", 14, kWeightBold});
  EXPECT_GT(bold.width, c.MeasureText("Stage", FontDesc{"Arial", 14}).width);

  // Centred in a box, the ink sits in the box's middle.
  c.DrawText("1234", FontDesc{"Arial", 14}, RectD{20, 20, 160, 60},
             TextFormat{Align::kCenter, Align::kCenter}, kBlack);
  const RectD ink = c.InkBox();
  // The box centre is 20 + 160/2 = 100 across and 20 + 60/2 = 50 down.
  EXPECT_NEAR(ink.left + ink.width / 2, 100, 2);
  EXPECT_NEAR(ink.top + ink.height / 2, 50, 3);
}

TEST(Canvas, TextIsClippedToItsBoxAndTurnedTextRunsUpward) {
  White c(200, 200);
  c.DrawText("WWWWWWWWWW", FontDesc{"Arial", 14}, RectD{50, 50, 40, 40},
             TextFormat{Align::kNear, Align::kNear}, kBlack);
  EXPECT_TRUE(c.Ink(50, 50, 89, 89));
  // Nothing may leak past the box's right edge at 90.
  EXPECT_FALSE(c.Ink(90, 0, 199, 199));

  White t(200, 200);
  // About π/2: text runs upward from (100, 190). Text offset (0, −20) maps to device (80, 190),
  // and the lines extend rightward from there toward 100.
  t.TurnText({100, 190}, 1.57075);
  t.DrawText("Elevation (m)", FontDesc{"Arial", 12}, PointD{0, -20}, kBlack);
  t.ResetTurn();
  const RectD ink = t.InkBox();
  EXPECT_GT(ink.height, 3 * ink.width);
  EXPECT_LE(ink.top + ink.height, 191);
  EXPECT_GE(ink.left, 79);
  EXPECT_LE(ink.left + ink.width, 101);
}

TEST(Canvas, WrappedTextNeedsMoreLinesInANarrowerBox) {
  White c;
  const FontDesc f{"Arial", 10};
  const double one = c.WrappedHeight("Distance across the channel", f, 1000);
  // At 60 pixels the phrase needs at least three lines; one pixel is allowed for rounding.
  EXPECT_GE(c.WrappedHeight("Distance across the channel", f, 60), 3 * one - 1);
  // Text that is not valid UTF-8 is drawn with replacement characters, not refused.
  c.DrawText("bad \xff\xfe text", f, PointD{2, 2}, kBlack);
  EXPECT_TRUE(c.ok());
  EXPECT_TRUE(c.Ink(0, 0, 99, 30));
}

}  // namespace
}  // namespace graphics
