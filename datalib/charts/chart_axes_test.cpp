#include "charts/chart_axes.h"

#include <gtest/gtest.h>

namespace tessaronlib::charts {
namespace {

const PixelRect kXBand{55, 245, 340, 50};
const PixelRect kYBand{5, 5, 50, 240};

TEST(ChartAxes, XTicksAndLabels) {
  const auto ticks = XAxisTicks(-0.4, 4.4, 1, 1, kXBand, 3, 400, 300);
  ASSERT_EQ(ticks.size(), 5u);  // -1 lies below the range
  const char* labels[] = {"0.0", "1.0", "2.0", "3.0", "4.0"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ticks[i].label, labels[i]);
    EXPECT_NEAR(ticks[i].pixel, 55 + (i + 0.4) * 340 / 4.8, 1.0);
    EXPECT_EQ(ticks[i].label_box.left, ticks[i].pixel - 100);
    EXPECT_EQ(ticks[i].label_box.width, 200);
    EXPECT_EQ(ticks[i].label_box.top, 248);
  }
  EXPECT_TRUE(XAxisTicks(0, 10, 0, 1, kXBand, 3, 400, 300).empty());
}

TEST(ChartAxes, YTicksRunUpward) {
  const auto ticks = YAxisTicks(-0.1, 1.1, 0.2, 1, kYBand, 55, 300);
  ASSERT_EQ(ticks.size(), 6u);
  EXPECT_EQ(ticks.front().label, "0.0");
  EXPECT_NEAR(ticks.front().pixel, 225, 1.0);  // near the bottom
  EXPECT_EQ(ticks.back().label, "1.0");
  EXPECT_NEAR(ticks.back().pixel, 25, 1.0);  // near the top
  EXPECT_EQ(ticks.back().label_box.left, -45);
  EXPECT_EQ(ticks.back().label_box.width, 95);
  EXPECT_EQ(ticks.back().label_box.top, ticks.back().pixel - 20);
}

TEST(ChartAxes, TitlesKeepAtMost255Characters) {
  struct Case {
    std::string title;
    std::size_t kept_bytes;
  };
  const std::string e_acute = "\xC3\xA9";
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += e_acute;
  for (const Case& c : {Case{std::string(255, 'x'), 255}, Case{std::string(256, 'x'), 255},
                        Case{accents, 510}, Case{"", 0}}) {
    CXAxis axis;
    axis.SetTitle(c.title);
    EXPECT_EQ(axis.title(), c.title.substr(0, c.kept_bytes));
  }
}

// Whether a pixel of the block is darker than mid-grey.
bool Ink(graphics::Canvas& c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (((graphics::PixelAt(c.surface(), x, y) >> 8) & 0xFF) < 128) return true;
  return false;
}

TEST(ChartAxes, DrawingTicksLabelsAndTitles) {
  auto font = graphics::CreateFontDisp(graphics::FontDesc{"Arial", 7, 300});
  for (double step : {0.0, 1.0}) {
    graphics::Canvas c(400, 300);
    c.FillPixels(0, 0, 400, 300, graphics::kWhite);
    CXAxis x;
    CYAxis y;
    for (ChartAxis* a : {static_cast<ChartAxis*>(&x), static_cast<ChartAxis*>(&y)}) {
      a->SetFont(font.get());
      a->SetRange(-0.4, 4.4);
      a->SetStep(step);
      a->SetTitle("Distance (m)");
    }
    x.Draw(c, kXBand);
    y.Draw(c, kYBand);
    if (step == 0) {  // not even the titles
      EXPECT_FALSE(Ink(c, 0, 0, 399, 299));
      continue;
    }
    EXPECT_TRUE(Ink(c, 83, 245, 83, 245));    // the dotted tick mark of 0.0
    EXPECT_TRUE(Ink(c, 77, 249, 89, 262));    // its label below it
    EXPECT_TRUE(Ink(c, 150, 275, 300, 294));  // the title at the band's bottom
    EXPECT_FALSE(Ink(c, 5, 249, 20, 270));    // nothing for the skipped -1
    // The y title, turned, stays in the band's left quarter and is taller than wide.
    EXPECT_TRUE(Ink(c, 5, 5, 17, 244));
    EXPECT_FALSE(Ink(c, 18, 5, 24, 244));
  }
}

}  // namespace
}  // namespace tessaronlib::charts
