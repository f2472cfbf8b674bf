// The object inspector lists what it was given in a window of its own.
#include "base/object_inspector.h"

#include <gtest/gtest.h>

#include "data_model/data_model_test_util.h"
#include "ui_testing/scoped_headless.h"

namespace {

// The tree of the inspector window, as indented lines.
void Lines(ui::WindowHandle tree, ui::TreeItem item, int depth, std::vector<std::string>* out) {
  // Depth first, with two spaces of indent per level.
  for (const ui::TreeItem child : ui::Trees().ItemChildren(tree, item)) {
    out->push_back(std::string(2 * depth, ' ') + ui::Trees().Item(tree, child).text);
    Lines(tree, child, depth + 1, out);
  }
}

class ObjectInspectorTest : public ::testing::Test {
 protected:
  // The inspector window is found by its title. None is answered when there is no such window.
  ui::WindowHandle InspectorWindow() {
    for (const auto w : headless_->AllWindows()) {
      if (ui::Windows().Text(w) == "Object Inspector") return w;
    }
    return ui::WindowHandle::kNone;
  }
  // Declared before inspector_ so the headless toolkit outlives it.
  ui_testing::ScopedHeadless headless_;
  ComPtr<IObjectInspector> inspector_ =
      CreateComObject<IObjectInspector>(base::kClsidObjectInspector);
};

TEST_F(ObjectInspectorTest, ListsCollectionsAndTablesInAWindowThatOutlivesIt) {
  auto settings = testenv::Make<ICollection>(base::kClsidCollection);
  settings->put_Item(Variant("SitePath"), Variant("/sites"));
  ComPtr<ICollection> units;
  settings->GetOrAddChild("Units", units.put());
  units->put_Item(Variant("UnitSystem"), Variant(LONG{1}));
  // A nameless true item lists as "(unnamed) = -1 (bool)".
  settings->Add("", Variant(true));
  // The table is asked for one column, Stage in m, and 2 rows. Its listing also shows SampleNumber
  // and Time ahead of Stage, and unset cells show their zero values.
  auto table = testenv::MakeTable({{"Stage", "m"}}, 2);
  testenv::Column(table.get(), Variant("Stage"))->put_Value(1, Variant(2.5));
  ASSERT_EQ(inspector_->Add("Application Settings", settings.As<IDispatch>().get()), S_OK);
  ASSERT_EQ(inspector_->Add("Results", table.As<IDispatch>().get()), S_OK);
  ASSERT_EQ(inspector_->Add("pSourceCol",
                            testenv::Column(table.get(), Variant("Stage")).As<IDispatch>().get()),
            S_OK);
  // A null object is refused and not counted, so the count stays 3.
  EXPECT_EQ(inspector_->Add("nothing", nullptr), E_POINTER);
  LONG count = 0;
  inspector_->get_Count(&count);
  EXPECT_EQ(count, 3);
  // A mode other than 0 opens no window.
  EXPECT_EQ(inspector_->Show(1), E_INVALIDARG);
  EXPECT_EQ(InspectorWindow(), ui::WindowHandle::kNone);

  ASSERT_EQ(inspector_->Show(0), S_OK);
  inspector_ = nullptr;  // the window stays
  const ui::WindowHandle window = InspectorWindow();
  ASSERT_NE(window, ui::WindowHandle::kNone);
  // The tree view must be the window's only child.
  const auto children = headless_->ChildrenOf(window);
  ASSERT_EQ(children.size(), 1u);
  std::vector<std::string> lines;
  Lines(children[0], ui::TreeItem::kNone, 0, &lines);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Application Settings (collection, 3 items)",
                       "  SitePath = /sites (string)",
                       "  Units (collection, 1 items)",
                       "    UnitSystem = 1 (i4)",
                       "  (unnamed) = -1 (bool)",
                       "Results (table \"\", 2 rows, 3 columns)",
                       "  Columns",
                       "    SampleNumber []",
                       "    Time []",
                       "    Stage [m]",
                       "  Rows",
                       "    0: 0; 1899-12-30 00:00:00; 0.000;",
                       "    1: 0; 1899-12-30 00:00:00; 2.500;",
                       "pSourceCol (column \"Stage\" [m], 2 values)",
                       "  0: 0.000",
                       "  1: 2.500",
                   }));
  // Delivering the user's close request lets the listener destroy the window.
  headless_->UserClose(window);
  headless_->DeliverAll();
  EXPECT_FALSE(ui::Windows().IsWindow(window));
}

// a holds b and b holds a, so listing a would never end without the depth bound.
TEST_F(ObjectInspectorTest, ACollectionHoldingItsAncestorIsListedToABound) {
  auto a = testenv::Make<ICollection>(base::kClsidCollection);
  auto b = testenv::Make<ICollection>(base::kClsidCollection);
  ASSERT_EQ(a->putref_Child(Variant("b"), b.get()), S_OK);
  ASSERT_EQ(b->putref_Child(Variant("a"), a.get()), S_OK);
  ASSERT_EQ(inspector_->Add("Loop", a.As<IDispatch>().get()), S_OK);
  ASSERT_EQ(inspector_->Show(0), S_OK);
  const auto tree = headless_->ChildrenOf(InspectorWindow()).at(0);
  ui::TreeItem item = ui::TreeItem::kNone;
  int depth = 0;
  // Each step goes down to the last child until a line with no children, counting levels. That
  // gives 65 collection lines (depths 0 to 64) plus the closing line, which is 66.
  for (auto children = ui::Trees().ItemChildren(tree, item); !children.empty();
       children = ui::Trees().ItemChildren(tree, item)) {
    item = children.back();
    ++depth;
  }
  EXPECT_EQ(ui::Trees().Item(tree, item).text, "(nested too deep to list)");
  EXPECT_EQ(depth, 66);
  b->Remove(Variant("a"));  // no cycle left behind
}

}  // namespace
