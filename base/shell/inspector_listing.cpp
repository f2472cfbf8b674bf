/*
 * Turns an object into a tree of text lines for the inspector. It asks the object in turn whether
 * it is a collection, a data session, a sample table or a sample column, and describes it by the
 * first of these it offers. The collection and session describers call back into Describe for what
 * they hold, and pass a depth along. Collection recursion stops at kMaxDepth, so a collection that
 * contains itself still ends. Most getter results are not checked, so a failed call leaves its
 * zero or empty starting value in the line.
 */
#include "shell/inspector_listing.h"

#include "base/collection.h"
#include "base/data_session.h"
#include "base/sample_table.h"
#include "base/units.h"
#include "collection/collection_text.h"

namespace base {
namespace {

// A collection at depth 64 lists none of its items, only a line saying so. With the root at depth
// 0, a self-holding loop gives 65 collection lines plus that line, which is 66 levels.
constexpr int kMaxDepth = 64;

// Types that ValueTypeName cannot name, such as the test's "string", "i4" and "bool", are called
// "object".
std::string TypeName(VARTYPE vt) { return std::string(ValueTypeName(vt).value_or("object")); }

// Interface values, and values that fail to convert to text, are shown only as their type name in
// parentheses.
std::string ValueText(const Variant& v) {
  std::string text;
  if (v.vt() == VT_DISPATCH || v.vt() == VT_UNKNOWN || FAILED(VariantToString(v, &text))) {
    return "(" + TypeName(v.vt()) + ")";
  }
  return text;
}

// An empty name shows as "(unnamed)", as for the test's nameless bool item.
std::string Named(const std::string& name) { return name.empty() ? "(unnamed)" : name; }

// The result is empty when the column has no format or the format has no unit, which lists as
// "[]".
std::string UnitOf(ISampleColumn* column) {
  ComPtr<IColumnFormat> format;
  ComPtr<IUnit> unit;
  std::string name;
  if (SUCCEEDED(column->get_Format(format.put())) && format &&
      SUCCEEDED(format->get_Unit(unit.put())) && unit) {
    unit->get_Name(&name);
  }
  return name;
}

// Declared ahead because the collection and session describers recurse into it.
ListingLine Describe(const std::string& name, IDispatch* object, int depth);

ListingLine DescribeCollection(const std::string& name, ICollection* c, int depth) {
  LONG count = 0;
  c->get_Count(&count);
  ListingLine line{Named(name) + " (collection, " + std::to_string(count) + " items)", {}};
  if (depth >= kMaxDepth) {
    line.children.push_back({"(nested too deep to list)", {}});
    return line;
  }
  // Items are read by index from 0. An item that IsCollection reports as a collection recurses one
  // level deeper. Any other item becomes "name = text (type)", for example "SitePath = /sites
  // (string)".
  for (LONG i = 0; i < count; ++i) {
    std::string item;
    c->get_Name(i, &item);
    Variant value;
    c->get_Item(Variant(i), &value);
    VARIANT_BOOL child = VARIANT_FALSE;
    c->IsCollection(Variant(i), &child);
    if (child != VARIANT_FALSE) {
      line.children.push_back(Describe(item, value.pdispVal(), depth + 1));
    } else {
      line.children.push_back(
          {Named(item) + " = " + ValueText(value) + " (" + TypeName(value.vt()) + ")", {}});
    }
  }
  return line;
}

// Columns hold no nested objects, so no depth is needed.
ListingLine DescribeColumn(const std::string& name, ISampleColumn* column) {
  std::string column_name;
  column->get_Name(&column_name);
  LONG rows = 0;
  column->get_Count(&rows);
  ListingLine line{Named(name) + " (column \"" + column_name + "\" [" + UnitOf(column) + "], " +
                       std::to_string(rows) + " values)",
                   {}};
  for (LONG r = 0; r < rows; ++r) {
    std::string text;
    VARIANT_BOOL valid = VARIANT_TRUE;
    // When get_Text fails the cell shows "?". valid starts TRUE, so a failed get_Valid counts the
    // cell as valid.
    if (FAILED(column->get_Text(r, &text))) text = "?";
    column->get_Valid(r, &valid);
    line.children.push_back({std::to_string(r) + ": " + text + (valid ? "" : " (invalid)"), {}});
  }
  return line;
}

// The row count comes from the table itself. Columns come from ISampleColumns when the table
// offers it. A column that cannot be fetched is skipped, and so is left out of the heading's
// count.
ListingLine DescribeTable(const std::string& name, ISampleTable* table) {
  std::string table_name;
  table->get_Name(&table_name);
  LONG rows = 0, count = 0;
  table->get_Count(&rows);
  std::vector<ComPtr<ISampleColumn>> columns;
  if (const auto cols = QueryAs<ISampleColumns>(table)) {
    cols->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<ISampleColumn> column;
      if (SUCCEEDED(cols->get_Item(Variant(i), column.put())) && column) columns.push_back(column);
    }
  }
  ListingLine line{Named(name) + " (table \"" + table_name + "\", " + std::to_string(rows) +
                       " rows, " + std::to_string(columns.size()) + " columns)",
                   {}};
  ListingLine heads{"Columns", {}};
  for (const auto& column : columns) {
    std::string column_name;
    column->get_Name(&column_name);
    heads.children.push_back({column_name + " [" + UnitOf(column.get()) + "]", {}});
  }
  line.children.push_back(std::move(heads));
  ListingLine values{"Rows", {}};
  // Each row is one line of cells, each ending in ";", for example "1: 0; 1899-12-30 00:00:00;
  // 2.500;".
  for (LONG r = 0; r < rows; ++r) {
    std::string text = std::to_string(r) + ":";
    for (const auto& column : columns) {
      std::string cell;
      VARIANT_BOOL valid = VARIANT_TRUE;
      if (FAILED(column->get_Text(r, &cell))) cell = "?";
      column->get_Valid(r, &valid);
      text += " " + cell + (valid ? "" : " (invalid)") + ";";
    }
    values.children.push_back({std::move(text), {}});
  }
  line.children.push_back(std::move(values));
  return line;
}

// A session lists its information collection one level deeper, then its raw tables and its working
// tables by index. Headings give the counts the session reports, even when a table cannot be
// fetched and is left out.
ListingLine DescribeSession(const std::string& name, IDataSession* session, int depth) {
  ListingLine line{Named(name) + " (data session)", {}};
  ComPtr<ICollection> info;
  session->get_Info(info.put());
  line.children.push_back(Describe("Information", info.As<IDispatch>().get(), depth + 1));
  LONG raw = 0, working = 0;
  session->get_RawCount(&raw);
  session->get_Count(&working);
  ListingLine raw_tables{"Raw tables (" + std::to_string(raw) + ")", {}};
  for (LONG i = 0; i < raw; ++i) {
    ComPtr<ISampleTable> table;
    if (SUCCEEDED(session->get_RawItem(i, table.put())) && table) {
      raw_tables.children.push_back(DescribeTable(std::to_string(i), table.get()));
    }
  }
  ListingLine tables{"Tables (" + std::to_string(working) + ")", {}};
  for (LONG i = 0; i < working; ++i) {
    ComPtr<ISampleTable> table;
    if (SUCCEEDED(session->get_Item(Variant(i), table.put())) && table) {
      tables.children.push_back(DescribeTable(std::to_string(i), table.get()));
    }
  }
  line.children.push_back(std::move(raw_tables));
  line.children.push_back(std::move(tables));
  return line;
}

// The first interface offered decides the listing, so an object offering both ICollection and
// ISampleTable lists as a collection. A null object lists as "name (nothing)".
ListingLine Describe(const std::string& name, IDispatch* object, int depth) {
  if (!object) return {Named(name) + " (nothing)", {}};
  if (const auto c = QueryAs<ICollection>(object)) return DescribeCollection(name, c.get(), depth);
  if (const auto s = QueryAs<IDataSession>(object)) return DescribeSession(name, s.get(), depth);
  if (const auto t = QueryAs<ISampleTable>(object)) return DescribeTable(name, t.get());
  if (const auto col = QueryAs<ISampleColumn>(object)) return DescribeColumn(name, col.get());
  return {Named(name) + " (object)", {}};
}

}  // namespace

// Listing starts at depth 0, which is where the depth bound counts from.
ListingLine ListObject(const std::string& name, IDispatch* object) {
  return Describe(name, object, 0);
}

}  // namespace base
