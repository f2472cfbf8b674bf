/*
 * Tests the pie chart COM object end to end: each test builds a chart through the Pie helper,
 * reads its rendered pixels through Painted and checks them. Pie recomputes where things should be
 * with the layout functions of pie_layout.h, measuring the title and item names on a 1×1 canvas in
 * 8-point Arial. Polar turns an angle and a fraction of the diameter into a pixel, and InkNear
 * looks for any mark in a small square around one. A test that changes the title or items after
 * construction must also change the Pie's own copies, or the expected legend and square will not
 * match the chart.
 */
#include "tessaronlib/pie_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "charts/chart_test_util.h"
#include "charts/pie_layout.h"
#include "com/runtime.h"

namespace tessaronlib {
namespace {

using graphics::Argb;
using graphics::kBlack;
using graphics::kWhite;
using testing::Painted;

constexpr Argb kRed = 0xFFFF0000, kGreen = 0xFF00C000, kBlue = 0xFF0000FF;

struct Item {
  const char* name;
  double value;
  Argb color;
};

// A pie chart of `items` under `title`, and where it draws its pie (from the legend's measure).
struct Pie {
  Pie(std::string title, std::vector<Item> items, int width = 400, int height = 300)
      : title(std::move(title)), items(std::move(items)), width(width), height(height) {
    // The extent is set before anything is drawn, so the chart lays out at the same width and
    // height that Legend and Square use.
    chart = CreateComObject<IPieChart>(kClsidPieChart);
    view = QueryAs<IControlView>(chart.get());
    EXPECT_TRUE(chart && view);
    view->SetExtent(width, height);
    // `this->title` and `this->items` are needed here: the parameters of the same names were moved
    // from in the initialiser list.
    chart->put_Title(this->title);
    for (const Item& i : this->items) chart->AddItem(i.name, i.value, static_cast<LONG>(i.color));
  }
  // The title is measured first and then each name, the order LayOutLegend expects; 8-point Arial
  // matches the chart's default legend font.
  charts::Legend Legend() const {
    graphics::Canvas c(1, 1);
    const graphics::FontDesc font{"Arial", 8};
    std::vector<graphics::TextSize> sizes{c.MeasureText(title, font)};
    for (const Item& i : items) sizes.push_back(c.MeasureText(i.name, font));
    return charts::LayOutLegend(width, sizes);
  }
  // The widest measured text, d, is what LayOutPie takes as the legend's width.
  charts::PieSquare Square() const { return charts::LayOutPie(width, height, Legend().d); }
  // The pixel at `fraction` of the diameter from the centre, `degrees` clockwise from x.
  std::pair<int, int> Polar(double degrees, double fraction) const {
    const auto sq = Square();
    // The fraction is of the diameter, so 0.5 reaches the rim; angle 0 points right and positive
    // angles turn down the screen, i.e. clockwise. If d were 50 at 400×300, the centre is (165,
    // 150) and the diameter 280, so Polar(0, 0.4) is (277, 150).
    const double r = fraction * static_cast<double>(sq.diameter), a = degrees * M_PI / 180;
    return {static_cast<int>(sq.centre().x + r * std::cos(a)),
            static_cast<int>(sq.centre().y + r * std::sin(a))};
  }
  std::string title;
  std::vector<Item> items;
  int width, height;
  ComPtr<IPieChart> chart;
  ComPtr<IControlView> view;
};

// Asks for any ink in the square from r below to r above `at` on each axis.
bool InkNear(const Painted& p, std::pair<int, int> at, int r) {
  return p.Ink(at.first - r, at.second - r, at.first + r, at.second + r);
}

TEST(PieChart, RegistrationDefaultsAndDispatch) {
  for (const char* progid : {"TessaronLib.PieChart", "TessaronLib.PieChart.1"}) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(progid, &clsid), S_OK) << progid;
    EXPECT_EQ(clsid, kClsidPieChart);
  }
  Pie pie("", {});
  // Starts at VARIANT_FALSE so a getter that writes nothing fails the check below.
  VARIANT_BOOL border = VARIANT_FALSE;
  pie.chart->get_DrawBorder(&border);
  EXPECT_EQ(border, 1);  // handed back as stored
  struct Member {
    const char* name;
    DISPID id;
  };
  for (const Member& m :
       {Member{"Redraw", 1}, Member{"DrawBorder", 2}, Member{"AddItem", 3}, Member{"Title", 4},
        Member{"LegendFontSize", 5}, Member{"GraphFontSize", 6}}) {
    DISPID id = 0;
    EXPECT_EQ(pie.chart->GetIDsOfNames(m.name, &id), S_OK) << m.name;
    EXPECT_EQ(id, m.id) << m.name;
  }
  std::vector<Variant> title{Variant("Methods")};
  // Identifier 4 with DISPATCH_PROPERTYPUT reaches put_Title through the dispatch table.
  EXPECT_EQ(pie.chart->Invoke(4, DISPATCH_PROPERTYPUT, title, nullptr), S_OK);
  std::string got;
  pie.chart->get_Title(&got);
  EXPECT_EQ(got, "Methods");
  std::vector<Variant> item{Variant("Linear"), Variant(1.0), Variant(static_cast<LONG>(kRed))};
  // The three variants follow AddItem's parameter order: name, value, colour.
  EXPECT_EQ(pie.chart->Invoke(3, DISPATCH_METHOD, item, nullptr), S_OK);
  // The chart now holds this item and title, so the helper's copies must follow for Legend and
  // Polar to match.
  pie.items.push_back({"Linear", 1.0, kRed});
  pie.title = "Methods";
  // A single item's slice covers the whole circle, so any point inside it is red.
  EXPECT_TRUE(Painted(pie.chart.get()).Is(pie.Polar(0, 0.4).first, pie.Polar(0, 0.4).second, kRed));
}

TEST(PieChart, SlicesInTheirColoursWithLabelsAboveFifteenDegrees) {
  Pie pie("Methods", {{"Linear", 30, kRed}, {"Stage", 60, kGreen}, {"Other", 10, kBlue}});
  const Painted p(pie.chart.get());
  ASSERT_EQ(p.hr(), S_OK);
  // Slices of 108, 216 and 36 degrees from the top, clockwise.
  const double middles[] = {-36, 126, 252};
  for (int i = 0; i < 3; ++i) {
    // At 0.42 of the diameter the point lies beyond the labels, which sit at 0.3.
    const auto [x, y] = pie.Polar(middles[i], 0.42);
    EXPECT_TRUE(p.Is(x, y, pie.items[i].color)) << i << ": " << std::hex << p.At(x, y);
    EXPECT_TRUE(InkNear(p, pie.Polar(middles[i], 0.3), 3)) << i;  // "30.0%", "60.0%", "10.0%"
  }
  // The circle's outline, the legend box and its colour boxes.
  const auto sq = pie.Square();
  // The centre's y is (height − 20) / 2 + 10 = 150 for any diameter, so this is the circle's
  // rightmost point.
  EXPECT_TRUE(InkNear(p, {static_cast<int>(sq.left + sq.diameter), 150}, 1));
  const charts::Legend legend = pie.Legend();
  EXPECT_TRUE(p.Is(legend.box.left, legend.box.top + 5, kBlack));
  EXPECT_TRUE(p.Is(legend.box.right(), legend.box.bottom() - 1, kBlack));
  // The title's row: from title_at.x (box.left + 16) to just inside the right border.
  EXPECT_TRUE(p.Ink(legend.box.left + 16, 5, legend.box.right() - 2, 4 + legend.row_height));
  for (int i = 0; i < 3; ++i) {
    const auto& swatch = legend.rows[i].swatch;
    EXPECT_TRUE(p.Is(swatch.left + 5, swatch.top + 5, pie.items[i].color)) << i;
  }

  // A slice of exactly 15 degrees has no label.
  Pie thin("", {{"a", 1, kRed}, {"b", 23, kBlue}});
  const Painted q(thin.chart.get());
  EXPECT_TRUE(q.Is(thin.Polar(-82.5, 0.45).first, thin.Polar(-82.5, 0.45).second, kRed));
  EXPECT_FALSE(InkNear(q, thin.Polar(-82.5, 0.3), 3));
  EXPECT_TRUE(InkNear(q, thin.Polar(97.5, 0.3), 3));
}

TEST(PieChart, RendersOnlyWhenDirty) {
  Pie pie("Methods", {});
  const auto at = pie.Polar(0, 0.4);
  EXPECT_TRUE(Painted(pie.chart.get()).Is(at.first, at.second, kWhite));
  pie.chart->AddItem("Linear", 1, static_cast<LONG>(kRed));
  EXPECT_TRUE(Painted(pie.chart.get()).Is(at.first, at.second, kWhite));  // not yet
  pie.chart->Redraw();
  EXPECT_TRUE(Painted(pie.chart.get()).Is(at.first, at.second, kRed));

  // A new size renders again: the legend moves to the new right edge.
  pie.view->SetExtent(500, 300);
  const Painted wide(pie.chart.get());
  // 496 is width − 4, the legend box's right edge for any d; 396 was that edge at width 400.
  EXPECT_TRUE(wide.Is(496, 10, kBlack));
  EXPECT_TRUE(wide.Is(396, 10, kWhite));
}

TEST(PieChart, WithoutRoomOrANumberTotalTheLegendStandsAlone) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<Item> items;
    int width;
    bool circle;
  };
  for (const Case& k : {
           // A width of 100 leaves no room for a pie, and 1e308 + 1e308 overflows to infinity;
           // both leave no mark left of the legend, while a total of 0 still gets the circle's
           // outline.
           Case{"no room", {{"Linear", 30, kRed}}, 100, false},
           Case{"a total beyond doubles", {{"a", 1e308, kRed}, {"b", 1e308, kBlue}}, 400, false},
           Case{"a total of 0", {{"a", -5, kRed}, {"b", 5, kBlue}}, 400, true},
       }) {
    Pie pie("Methods of rating", k.items, k.width);
    const Painted p(pie.chart.get());
    ASSERT_EQ(p.hr(), S_OK) << k.what;
    const charts::Legend legend = pie.Legend();
    // Two pixels left of the box, so the legend's own border is not counted.
    const int left_of_legend = static_cast<int>(legend.box.left) - 2;
    // When the legend reaches the left edge there is no area to count, and the count is taken as
    // 0.
    const int marks = left_of_legend > 0 ? p.Count(0, 0, left_of_legend, 299, Painted::kDark) : 0;
    EXPECT_EQ(marks > 0, k.circle) << k.what;
    if (left_of_legend > 0) {
      EXPECT_EQ(p.Count(0, 0, left_of_legend, 299, kRed), 0) << k.what;  // no slice
    }
    // The legend is drawn in every case, with ink in its title row.
    EXPECT_TRUE(p.Ink(legend.box.left, 4, legend.box.right(), 4 + legend.row_height)) << k.what;
  }

  // Items without a number are listed but left out of the pie.
  Pie pie(
      "",
      {{"bad", kNaN, kRed}, {"Stage", 30, kGreen}, {"worse", kInf, kRed}, {"Other", 10, kBlue}});
  const Painted p(pie.chart.get());
  // Only 30 and 10 are counted: green spans −90 to 180 and blue 180 to 270.
  EXPECT_TRUE(p.Is(pie.Polar(45, 0.4).first, pie.Polar(45, 0.4).second, kGreen));   // 270°
  EXPECT_TRUE(p.Is(pie.Polar(225, 0.4).first, pie.Polar(225, 0.4).second, kBlue));  // 90°
  const charts::PixelRect swatch = pie.Legend().rows[0].swatch;
  EXPECT_TRUE(p.Is(swatch.left + 5, swatch.top + 5, kRed));
  // Neither red item has a slice anywhere left of the legend.
  EXPECT_EQ(p.Count(0, 0, static_cast<int>(pie.Legend().box.left) - 2, 299, kRed), 0);
}

}  // namespace
}  // namespace tessaronlib
