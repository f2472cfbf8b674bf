/*
 * Tests the sample table, its columns, row views, structures and arrays through their interfaces.
 * MakeTable from the test helpers puts a LONG SampleNumber column and a date Time column ahead of
 * the named double columns, so a table with Stage and Area has four columns and 28-byte packed
 * rows. Many checks compare tables by their saved bytes from StreamBytes, which covers values,
 * masks, captions, name and properties in one comparison. Values convert between the storage unit
 * and an asked-for or display unit, and mask bit 0 marks a row valid.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "com/error_info.h"
#include "data_model/data_model_test_util.h"

namespace {

using namespace testenv;

// Metres per international foot; a stage stored in metres reads as value / kFt in feet.
constexpr double kFt = 0.3048;

TEST(SampleTableTest, RowsFromAZeroFilledBufferAreValidZeros) {
  // Two named columns plus the helper's SampleNumber (LONG) and Time (date) make four. The row
  // size sums 4 for the LONG and 8 for each of the other three.
  auto table = MakeTable({{"Stage", "m"}, {"Area", "m2"}}, 5);
  LONG rows = 0, columns = 0, row_size = 0;
  table->get_Count(&rows);
  QueryAs<ISampleColumns>(table.get())->get_Count(&columns);
  ComPtr<ISampleLayout> layout;
  ASSERT_EQ(table->get_Layout(layout.put()), S_OK);
  layout->get_RowSize(&row_size);
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(row_size, 4 + 8 + 8 + 8);
  // Every row of every column reads as a valid 0.
  for (const char* name : {"SampleNumber", "Time", "Stage", "Area"}) {
    auto c = Column(table.get(), name);
    ASSERT_TRUE(c) << name;
    for (LONG r = 0; r < rows; ++r) {
      EXPECT_EQ(ValueIn(c.get(), r), 0.0);
      EXPECT_TRUE(Valid(c.get(), r));
    }
  }
  // Values come back in the column's type.
  Variant v;
  Column(table.get(), "SampleNumber")->get_Value(0, &v);
  EXPECT_EQ(v.vt(), VT_I4);
  Column(table.get(), "Time")->get_Value(0, &v);
  EXPECT_EQ(v.vt(), VT_DATE);
  Column(table.get(), "Stage")->get_Value(0, &v);
  EXPECT_EQ(v.vt(), VT_R8);
}

TEST(SampleTableTest, AddSamplesReadsTheRowLayoutAndRefusesPartialRows) {
  auto table = MakeTable({{"Stage", "m"}}, 0);
  // One packed row of the helper's layout: the LONG at byte 0, the date at byte 4 and the Stage
  // double at byte 12, 20 bytes in all with no padding.
  unsigned char row[20];
  const std::int32_t number = 7;
  const double time = 45000.5, stage = 1.25;
  std::memcpy(row, &number, 4);
  std::memcpy(row + 4, &time, 8);
  std::memcpy(row + 12, &stage, 8);
  ASSERT_EQ(table->AddSamples(row, sizeof row), S_OK);
  EXPECT_EQ(ValueIn(Column(table.get(), "SampleNumber").get(), 0), 7.0);
  EXPECT_EQ(ValueIn(Column(table.get(), "Time").get(), 0), time);
  EXPECT_EQ(ValueIn(Column(table.get(), "Stage").get(), 0), stage);

  // 19 bytes is not a multiple of 20, so the call fails, sets error info and adds no row.
  EXPECT_EQ(table->AddSamples(row, sizeof row - 1), E_INVALIDARG);
  EXPECT_TRUE(GetErrorInfo().has_value());
  LONG rows = 0;
  table->get_Count(&rows);
  EXPECT_EQ(rows, 1);
}

TEST(SampleTableTest, ValidityChangesOnlyThroughValiditySettersAndMaskedWrites) {
  auto table = MakeTable({{"Stage", "m"}}, 4);
  auto stage = Column(table.get(), "Stage");

  // Writing a value never changes validity, either way.
  ASSERT_EQ(stage->put_Valid(1, VARIANT_FALSE), S_OK);
  ASSERT_EQ(stage->put_Value(1, Variant(2.5)), S_OK);
  ASSERT_EQ(stage->put_Value(2, Variant(3.5)), S_OK);
  EXPECT_FALSE(Valid(stage.get(), 1));
  EXPECT_TRUE(Valid(stage.get(), 2));
  ComPtr<ISample> row;
  ASSERT_EQ(table->get_Sample(1, row.put()), S_OK);
  // The row view writes by column name and likewise leaves row 1 invalid.
  ASSERT_EQ(row->put_Value(Variant("Stage"), Variant(4.0)), S_OK);
  EXPECT_FALSE(Valid(stage.get(), 1));
  EXPECT_EQ(ValueIn(stage.get(), 1), 4.0);

  // Rows and columns added later start valid with 0.
  unsigned char zeros[20] = {};  // one row: LONG, date, double
  // 20 zero bytes are exactly one row of SampleNumber, Time and Stage, and become row 4.
  ASSERT_EQ(table->AddSamples(zeros, sizeof zeros), S_OK);
  EXPECT_TRUE(Valid(stage.get(), 4));
  ComPtr<ISampleColumn> added;
  // A column added to a five-row table gets five rows, all valid zeros.
  ASSERT_EQ(table->AddColumn("Residuals", "m/s", added.put()), S_OK);
  ASSERT_TRUE(added);
  LONG count = 0;
  added->get_Count(&count);
  EXPECT_EQ(count, 5);
  for (LONG r = 0; r < count; ++r) {
    EXPECT_TRUE(Valid(added.get(), r));
    EXPECT_EQ(ValueIn(added.get(), r), 0.0);
  }

  // The mask range keeps and sets bits as asked.
  ASSERT_EQ(stage->SetMaskRange(0, 5, 0, 254), S_OK);
  for (LONG r = 0; r < 5; ++r) EXPECT_FALSE(Valid(stage.get(), r));
  ASSERT_EQ(stage->SetMaskRange(0, 5, 1, 254), S_OK);
  for (LONG r = 0; r < 5; ++r) EXPECT_TRUE(Valid(stage.get(), r));
  // A range starting at row 3 with count 3 reaches past row 4, so it is refused.
  EXPECT_EQ(stage->SetMaskRange(3, 3, 1, 254), E_INVALIDARG);

  // Row validity through ISample.
  ASSERT_EQ(row->put_Valid(Variant(0), VARIANT_FALSE), S_OK);
  EXPECT_FALSE(Valid(Column(table.get(), "SampleNumber").get(), 1));
}

TEST(SampleTableTest, AddColumnOfAnExistingNameAnswersNull) {
  auto table = MakeTable({{"Stage", "m"}}, 2);
  // Each name collides when case is ignored; TIME hits the helper's Time column.
  for (const char* name : {"Stage", "stage", "TIME"}) {
    ComPtr<ISampleColumn> c;
    EXPECT_EQ(table->AddColumn(name, "m", c.put()), S_FALSE) << name;
    EXPECT_FALSE(c) << name;
    ComPtr<ISampleColumn2> c2;
    EXPECT_EQ(table->AddColumn2(name, "m", c2.put()), S_FALSE) << name;
    EXPECT_FALSE(c2) << name;
  }
  LONG columns = 0;
  QueryAs<ISampleColumns>(table.get())->get_Count(&columns);
  // SampleNumber, Time and Stage remain; the refused calls added nothing.
  EXPECT_EQ(columns, 3);
  ComPtr<ISampleColumn2> fresh;
  ASSERT_EQ(table->AddColumn2("GroupNumber", "", fresh.put()), S_OK);
  EXPECT_TRUE(fresh);
}

TEST(SampleTableTest, ColumnsAreFoundByNameIgnoringCaseOrByIndex) {
  auto structure = Make<ISampleStructure>(base::kClsidSampleStructure);
  // The three columns from this call share the name MeanVelocity, at positions 1, 2 and 3.
  ASSERT_EQ(structure->AddColumnEx("VelocityX", "m/s", 1.0, "DOUBLE", 1), S_OK);
  ASSERT_EQ(structure->AddColumnEx("MeanVelocity", "m/s", 1.0, "DOUBLE", 3), S_OK);
  // TEXT is not a known type, and a count of 0 is below 1; both calls are refused and add nothing.
  EXPECT_EQ(structure->AddColumnEx("X", "m", 1.0, "TEXT", 1), E_INVALIDARG);
  EXPECT_EQ(structure->AddColumnEx("X", "m", 1.0, "DOUBLE", 0), E_INVALIDARG);
  // An exchange file's column without "Unit" and "Type" comes as an untyped column of doubles.
  ASSERT_EQ(structure->AddColumnEx("Untyped", "", 1.0, "", 1), S_OK);
  LONG row_size = 0;
  structure.As<ISampleLayout>()->get_RowSize(&row_size);
  // Five double columns (1 + 3 + 1), 8 bytes each.
  EXPECT_EQ(row_size, 5 * 8);
  auto table = Make<ISampleTable>(base::kClsidSampleTable);
  ASSERT_EQ(table->SetStructure(structure.get(), "Samples"), S_OK);
  auto columns = QueryAs<ISampleColumns>(table.get());
  LONG index = -2;
  // A repeated name answers its first position, 1.
  columns->IndexOf("meanvelocity", &index);
  EXPECT_EQ(index, 1);
  columns->IndexOf("Stage", &index);
  EXPECT_EQ(index, -1);
  ComPtr<ISampleColumn> by_index, by_name, missing;
  // Position 1 and the name in any case give the same column object.
  ASSERT_EQ(columns->get_Item(Variant(1), by_index.put()), S_OK);
  ASSERT_EQ(columns->get_Item(Variant("MEANVELOCITY"), by_name.put()), S_OK);
  EXPECT_EQ(by_index.get(), by_name.get());
  // Positions run from 0 to 4, so 5 misses with S_FALSE and a null result; an unknown name below
  // does the same.
  EXPECT_EQ(columns->get_Item(Variant(5), missing.put()), S_FALSE);
  EXPECT_FALSE(missing);
  EXPECT_EQ(columns->get_Item(Variant("Stage"), missing.put()), S_FALSE);
  EXPECT_FALSE(missing);
  // One zero row of 40 bytes fits this structure-built table, which has no helper columns.
  const std::vector<unsigned char> row(static_cast<std::size_t>(row_size), 0);
  ASSERT_EQ(table->AddSamples(row.data(), row_size), S_OK);
  Variant v;
  ASSERT_EQ(testenv::Column(table.get(), "Untyped")->get_Value(0, &v), S_OK);
  EXPECT_EQ(v.vt(), VT_R8);
}

// A table with a name, properties, a display unit, decimals, options, captions, column
// properties and rows with mixed validity.
ComPtr<ISampleTable> RichTable() {
  auto table = MakeTable({{"Stage", "m"}, {"TotalDischarge", "m^3/s"}}, 3);
  table->put_Name("LinearRegression");
  ComPtr<ICollection> props;
  table->get_Properties(props.put());
  ComPtr<ICollection> results;
  // A nested collection, so the clone tests can see whether copying reaches below the top level.
  props->GetOrAddChild("AnalysisResults", results.put());
  results->put_Item(Variant("R2"), Variant(0.93));
  auto stage = Column(table.get(), "Stage");
  for (LONG r = 0; r < 3; ++r) stage->put_Value(r, Variant(1.0 + r));
  // Row 1 of Stage is made invalid here and checked on the copy later.
  stage->put_Valid(1, VARIANT_FALSE);
  ComPtr<IColumnFormat> format;
  stage->get_Format(format.put());
  // The Stage values above were written before any display unit was set, so they are stored as 1,
  // 2 and 3 metres.
  format->put_DisplayUnitName("ft");
  format->put_Decimals(2);
  stage->put_Caption("gauge");
  stage->put_BoolOption(VARIANT_TRUE);
  stage->put_LongOption(9);
  ComPtr<ICollection> column_props;
  stage->get_Properties(column_props.put());
  column_props->put_Item(Variant("DisplayUnit"), Variant("ft"));
  return table;
}

TEST(SampleTableTest, CloneWithMinusOneCopiesRowsNameAndPropertiesDeeply) {
  auto table = RichTable();
  ComPtr<ISampleTable> copy;
  ASSERT_EQ(table->Clone(-1, copy.put()), S_OK);
  // Identical saved bytes show that every saved part came across, including the nested properties
  // and the invalid row.
  EXPECT_EQ(testenv::StreamBytes(copy.get()), testenv::StreamBytes(table.get()));

  // Independent of the source afterwards.
  ComPtr<ICollection> props;
  table->get_Properties(props.put());
  props->Clear();
  // Changes to the source after cloning: its properties are emptied and Stage row 0 is
  // overwritten.
  Column(table.get(), "Stage")->put_Value(0, Variant(100.0));
  ComPtr<ICollection> copy_props, results;
  copy->get_Properties(copy_props.put());
  copy_props->get_Child(Variant("AnalysisResults"), results.put());
  EXPECT_TRUE(results);
  // Read in metres, the copy still holds the original 1.0, and its row 1 stays invalid.
  EXPECT_NEAR(ValueIn(Column(copy.get(), "Stage").get(), 0, "m"), 1.0, 1e-12);
  EXPECT_FALSE(Valid(Column(copy.get(), "Stage").get(), 1));
  std::string name;
  copy->get_Name(&name);
  EXPECT_EQ(name, "LinearRegression");
}

// A copy shares its rows with its source until one of them writes: every member that writes
// rows, on either side, leaves the other as it was.
TEST(SampleTableTest, CloneAndSourceStayIndependentUnderEveryWrite) {
  // Builds a three-row array of one value and one mask byte, matching RichTable's three rows so
  // PutValues and TakeValues accept it.
  const auto array_of = [](double value, BYTE mask) {
    auto a = Make<IDoubleArray>(base::kClsidDoubleArray);
    a->Size(3);
    double* data = nullptr;
    BYTE* bytes = nullptr;
    a->DataPtr(&data);
    a->MaskPtr(&bytes);
    for (int r = 0; r < 3; ++r) data[r] = value, bytes[r] = mask;
    return a;
  };
  const struct {
    const char* name;
    std::function<void(ISampleTable*)> write;
  } writes[] = {
      {"put_Value", [](ISampleTable* t) { Column(t, "Stage")->put_Value(0, Variant(7.0)); }},
      {"put_ValueIn",
       [](ISampleTable* t) { Column(t, "Stage")->put_ValueIn(2, "m", Variant(7.0)); }},
      {"put_Valid", [](ISampleTable* t) { Column(t, "Stage")->put_Valid(0, VARIANT_FALSE); }},
      {"ISample::put_Value",
       [](ISampleTable* t) {
         ComPtr<ISample> row;
         t->get_Sample(1, row.put());
         row->put_Value(Variant("TotalDischarge"), Variant(7.0));
       }},
      {"SetMaskRange", [](ISampleTable* t) { Column(t, "Stage")->SetMaskRange(0, 3, 0, 0); }},
      {"PutValues",
       [&](ISampleTable* t) { Column(t, "Stage")->PutValues("m", array_of(7.0, 0).get()); }},
      {"TakeValues",
       [&](ISampleTable* t) {
         QueryAs<ISampleColumn2>(Column(t, "Stage").get())->TakeValues("", array_of(7.0, 0).get());
       }},
      {"AddSamples",
       [](ISampleTable* t) {
         // 28 zero bytes make one row of RichTable's four columns: 4 + 8 + 8 + 8.
         unsigned char row[28] = {};
         t->AddSamples(row, sizeof row);
       }},
      {"AddRows", [](ISampleTable* t) { QueryAs<ISampleTable2>(t)->AddRows(2); }},
  };
  for (const auto& w : writes) {
    // Each write runs once on the source and once on the copy. The side not written must keep the
    // bytes the source had before the write.
    for (const bool on_copy : {false, true}) {
      auto table = RichTable();
      ComPtr<ISampleTable> copy;
      ASSERT_EQ(table->Clone(-1, copy.put()), S_OK);
      // The copy's bytes equal these as well, as the previous test shows.
      const std::string before = testenv::StreamBytes(table.get());
      w.write(on_copy ? copy.get() : table.get());
      ISampleTable* written = on_copy ? copy.get() : table.get();
      ISampleTable* other = on_copy ? table.get() : copy.get();
      // This catches a write that changed nothing, which would otherwise pass the independence
      // check without testing it.
      EXPECT_NE(testenv::StreamBytes(written), before) << w.name << " wrote nothing";
      EXPECT_EQ(testenv::StreamBytes(other), before) << w.name << (on_copy ? " on the copy" : "");
    }
  }
}

// AddRows appends what a zero-filled AddSamples buffer appends; columns of a new table share
// those zeros until each is written.
TEST(SampleTableTest, AddRowsAppendsValidZerosWithoutABuffer) {
  auto table = MakeTable({{"Stage", "m"}, {"Area", "m2"}}, 0);
  auto rows2 = QueryAs<ISampleTable2>(table.get());
  ASSERT_TRUE(rows2);
  // The first AddRows on an empty table gives all columns one shared block of zeros. The two
  // writes that follow then make Stage and Area differ from it.
  ASSERT_EQ(rows2->AddRows(3), S_OK);
  ASSERT_EQ(Column(table.get(), "Stage")->put_Value(1, Variant(2.5)), S_OK);
  ASSERT_EQ(Column(table.get(), "Area")->put_Valid(2, VARIANT_FALSE), S_OK);
  // A second AddRows on a table that has rows grows each column in place; AddRows(0) changes
  // nothing.
  ASSERT_EQ(rows2->AddRows(2), S_OK);
  ASSERT_EQ(rows2->AddRows(0), S_OK);

  auto zeros = MakeTable({{"Stage", "m"}, {"Area", "m2"}}, 0);
  // Five rows of 28 zero bytes, the same five rows the two AddRows calls made.
  const std::vector<unsigned char> buffer(5 * 28, 0);
  ASSERT_EQ(zeros->AddSamples(buffer.data(), static_cast<LONG>(buffer.size())), S_OK);
  Column(zeros.get(), "Stage")->put_Value(1, Variant(2.5));
  Column(zeros.get(), "Area")->put_Valid(2, VARIANT_FALSE);
  EXPECT_EQ(testenv::StreamBytes(table.get()), testenv::StreamBytes(zeros.get()));

  EXPECT_EQ(rows2->AddRows(-1), E_INVALIDARG);
  // With five rows present, adding LONG max more would pass the LONG range. MakeRoom refuses
  // before any column changes, which the repeated comparison confirms.
  EXPECT_EQ(rows2->AddRows(std::numeric_limits<LONG>::max()), E_OUTOFMEMORY);
  auto empty = Make<ISampleTable>(base::kClsidSampleTable);
  // A table without columns cannot take rows.
  EXPECT_EQ(QueryAs<ISampleTable2>(empty.get())->AddRows(1), E_INVALIDARG);
  EXPECT_EQ(testenv::StreamBytes(table.get()), testenv::StreamBytes(zeros.get()));
}

// Rows added for overwriting, then written whole in every column, read as rows of zeros
// written alike; the rows there before keep their values and validity.
TEST(SampleTableTest, RowsForOverwriteReadAsWritten) {
  // Rewrites every column whole through an array sized for overwrite. Rows before `first` are
  // kept; later rows get value 0.5 * r + c and validity r % 3 != 0.
  const auto write_from = [](ISampleTable* t, LONG first) {
    for (LONG c = 0; c < base_calls::ColumnCount(t); ++c) {
      const auto column = base_calls::ColumnAt(t, c);
      const base_calls::ColumnData before = base_calls::ReadColumn(column.get());
      auto array = base_calls::MakeArrayForOverwrite(before.values.size());
      const auto values = base_calls::ArrayData(array.get());
      const auto mask = base_calls::ArrayMask(array.get());
      for (std::size_t r = 0; r < values.size(); ++r) {
        const bool kept = static_cast<LONG>(r) < first;
        values[r] = kept ? before.values[r] : 0.5 * static_cast<double>(r) + c;
        mask[r] = kept ? before.mask[r] : r % 3 != 0;
      }
      base_calls::MoveIntoColumn(column.get(), array.get());
    }
  };
  const std::vector<std::pair<std::string, std::string>> columns = {{"Stage", "m"}, {"Area", "m2"}};
  auto unset = MakeTable(columns, 0), zeros = MakeTable(columns, 0);
  auto unset2 = QueryAs<ISampleTable2>(unset.get());
  auto zeros2 = QueryAs<ISampleTable2>(zeros.get());
  // First four rows onto an empty table, then three more onto four rows, so both
  // AddRowsForOverwrite paths are followed by a whole rewrite.
  for (const auto& [first, count] : {std::pair<LONG, LONG>{0, 4}, {4, 3}}) {
    ASSERT_EQ(unset2->AddRowsForOverwrite(count), S_OK);
    ASSERT_EQ(zeros2->AddRows(count), S_OK);
    write_from(unset.get(), first);
    write_from(zeros.get(), first);
    EXPECT_EQ(testenv::StreamBytes(unset.get()), testenv::StreamBytes(zeros.get())) << first;
  }
  // Area is column 3 (after SampleNumber, Time and Stage), so row 5 holds 0.5 * 5 + 3 = 5.5.
  EXPECT_EQ(ValueIn(Column(unset.get(), "Area").get(), 5), 5.5);

  EXPECT_EQ(unset2->AddRowsForOverwrite(-1), E_INVALIDARG);
  auto empty = Make<ISampleTable>(base::kClsidSampleTable);
  EXPECT_EQ(QueryAs<ISampleTable2>(empty.get())->AddRowsForOverwrite(1), E_INVALIDARG);
}

// An array sized for overwriting keeps the elements it held, as Size does.
TEST(SampleTableTest, ArraySizedForOverwriteKeepsItsElements) {
  auto array = Make<IDoubleArray>(base::kClsidDoubleArray);
  auto array2 = QueryAs<IDoubleArray2>(array.get());
  // Size gives zero values with mask 1; then row 1's value and row 2's mask are changed.
  ASSERT_EQ(array->Size(3), S_OK);
  base_calls::ArrayData(array.get())[1] = 7.5;
  base_calls::ArrayMask(array.get())[2] = 0;
  // Growing to 1000 and shrinking back to 3 must both keep the first three elements.
  for (LONG count : {1000, 3}) {
    ASSERT_EQ(array2->SizeForOverwrite(count), S_OK);
    LONG n = 0;
    array->get_Count(&n);
    EXPECT_EQ(n, count);
    const std::vector<double> values(base_calls::ArrayData(array.get()).begin(),
                                     base_calls::ArrayData(array.get()).begin() + 3);
    const std::vector<BYTE> mask(base_calls::ArrayMask(array.get()).begin(),
                                 base_calls::ArrayMask(array.get()).begin() + 3);
    EXPECT_EQ(values, (std::vector<double>{0, 7.5, 0})) << count;
    EXPECT_EQ(mask, (std::vector<BYTE>{1, 1, 0})) << count;
  }
  EXPECT_EQ(array2->SizeForOverwrite(-1), E_INVALIDARG);
}

// TakeValues writes what PutValues writes, converted and truncated alike, and leaves the
// array empty; a refused array keeps its elements.
TEST(SampleTableTest, TakeValuesWritesAsPutValuesAndEmptiesTheArray) {
  const auto array_of = [](std::vector<double> values) {
    auto a = Make<IDoubleArray>(base::kClsidDoubleArray);
    a->Size(static_cast<LONG>(values.size()));
    double* data = nullptr;
    BYTE* mask = nullptr;
    a->DataPtr(&data);
    a->MaskPtr(&mask);
    // Row 1 is marked invalid in every array built here.
    for (std::size_t r = 0; r < values.size(); ++r) data[r] = values[r], mask[r] = r != 1;
    return a;
  };
  const std::vector<double> given = {2.75, -1.5, -0.25, 10.0};
  // Covers a converted double column (feet into metres), the LONG SampleNumber and the date Time,
  // so each storage type is compared.
  for (const auto& [column, unit] :
       {std::pair<const char*, const char*>{"Stage", "ft"}, {"SampleNumber", ""}, {"Time", ""}}) {
    auto put = MakeTable({{"Stage", "m"}}, 4), take = MakeTable({{"Stage", "m"}}, 4);
    ASSERT_EQ(Column(put.get(), column)->PutValues(unit, array_of(given).get()), S_OK);
    auto array = array_of(given);
    auto c2 = QueryAs<ISampleColumn2>(Column(take.get(), column).get());
    ASSERT_EQ(c2->TakeValues(unit, array.get()), S_OK) << column;
    // Equal saved bytes mean TakeValues wrote exactly what PutValues wrote.
    EXPECT_EQ(testenv::StreamBytes(take.get()), testenv::StreamBytes(put.get())) << column;
    LONG count = -1;
    array->get_Count(&count);
    EXPECT_EQ(count, 0) << column;
  }
  auto table = MakeTable({{"Stage", "m"}}, 4);
  auto stage = QueryAs<ISampleColumn2>(Column(table.get(), "Stage").get());
  // Three values for four rows, and a unit of another quantity than Stage's metres, are both
  // refused.
  for (const auto& [values, unit] :
       {std::pair<std::vector<double>, const char*>{{1, 2, 3}, ""}, {given, "m^3/s"}}) {
    auto array = array_of(values);
    EXPECT_EQ(stage->TakeValues(unit, array.get()), E_INVALIDARG) << unit;
    LONG count = -1;
    array->get_Count(&count);
    // A refused array keeps its 3 or 4 elements.
    EXPECT_EQ(count, static_cast<LONG>(values.size()));
  }
  // Neither refused call wrote anything: row 0 still holds the helper's 0.
  EXPECT_EQ(ValueIn(stage.get(), 0), 0.0);
}

TEST(SampleTableTest, CloneWithZeroCopiesTheColumnsOnly) {
  auto table = RichTable();
  ComPtr<ISampleTable> copy;
  ASSERT_EQ(table->Clone(0, copy.put()), S_OK);
  LONG rows = -1, columns = 0;
  // The copy has no rows but all four columns.
  copy->get_Count(&rows);
  QueryAs<ISampleColumns>(copy.get())->get_Count(&columns);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(columns, 4);
  std::string name = "x";
  copy->get_Name(&name);
  EXPECT_EQ(name, "");
  ComPtr<ICollection> props;
  // The copy has no property collection of its own, so this call creates an empty one.
  copy->get_Properties(props.put());
  LONG items = -1;
  props->get_Count(&items);
  EXPECT_EQ(items, 0);
  // The columns keep their units and formats.
  EXPECT_EQ(DisplayUnitName(Column(copy.get(), "Stage").get()), "ft");
  // Only -1 and 0 are accepted as the row argument.
  EXPECT_EQ(table->Clone(5, copy.put()), E_INVALIDARG);
}

TEST(SampleTableTest, GetValuesAndPutValuesConvertPerColumnWithMasks) {
  auto table = MakeTable({{"Stage", "m"}, {"Temperature", "C"}}, 4);
  auto stage = Column(table.get(), "Stage");
  // Stage rows hold 0, 0.5, 1 and 1.5 metres, and row 2 is then made invalid.
  for (LONG r = 0; r < 4; ++r) stage->put_Value(r, Variant(0.5 * r));
  stage->put_Valid(2, VARIANT_FALSE);

  ComPtr<IDoubleArray> feet;
  ASSERT_EQ(stage->GetValues("ft", feet.put()), S_OK);
  LONG n = 0;
  feet->get_Count(&n);
  ASSERT_EQ(n, 4);
  double* data = nullptr;
  BYTE* mask = nullptr;
  feet->DataPtr(&data);
  feet->MaskPtr(&mask);
  for (LONG r = 0; r < 4; ++r) {
    // Metres are divided by kFt: row 1 reads 0.5 / 0.3048, about 1.64 feet.
    EXPECT_NEAR(data[r], 0.5 * r / kFt, 1e-12);
    EXPECT_EQ(mask[r] & 1, r == 2 ? 0 : 1);
  }
  // The array is a copy; writing it back in feet with a new mask changes the column.
  data[0] = 10.0;
  mask[0] = 0;
  mask[2] = 1;
  ASSERT_EQ(stage->PutValues("ft", feet.get()), S_OK);
  EXPECT_NEAR(ValueIn(stage.get(), 0), 10.0 * kFt, 1e-12);
  EXPECT_FALSE(Valid(stage.get(), 0));
  EXPECT_TRUE(Valid(stage.get(), 2));
  EXPECT_NEAR(ValueIn(stage.get(), 3), 1.5, 1e-12);

  // Offsets apply too, and min/max skip invalid values.
  auto temperature = Column(table.get(), "Temperature");
  temperature->put_Value(0, Variant(100.0));
  temperature->put_Value(1, Variant(-40.0));
  // Row 2 stays a valid 0 C (32 F) and row 3 is invalid, so the array's min and max come from 100
  // C and -40 C: 212 and -40.
  temperature->put_Valid(3, VARIANT_FALSE);
  ComPtr<IDoubleArray> fahrenheit;
  ASSERT_EQ(temperature->GetValues("F", fahrenheit.put()), S_OK);
  double f0 = 0, f1 = 0;
  fahrenheit->Data(0, &f0);
  fahrenheit->Data(1, &f1);
  EXPECT_NEAR(f0, 212.0, 1e-9);
  EXPECT_NEAR(f1, -40.0, 1e-9);
  double lo = 0, hi = 0;
  ASSERT_EQ(QueryAs<IDoubleArray2>(fahrenheit.get())->GetMinMax(&lo, &hi), S_OK);
  EXPECT_NEAR(lo, -40.0, 1e-9);
  EXPECT_NEAR(hi, 212.0, 1e-9);

  // Errors: another quantity, a wrong length; nothing is written.
  ComPtr<IDoubleArray> none;
  // Stage is a length, so a flow unit is refused and no array is returned.
  EXPECT_EQ(stage->GetValues("m^3/s", none.put()), E_INVALIDARG);
  EXPECT_FALSE(none);
  auto short_array = Make<IDoubleArray>(base::kClsidDoubleArray);
  short_array->Size(3);
  // Three elements for four rows are refused, and row 3 keeps 1.5.
  EXPECT_EQ(stage->PutValues("m", short_array.get()), E_INVALIDARG);
  EXPECT_NEAR(ValueIn(stage.get(), 3), 1.5, 1e-12);
}

TEST(SampleTableTest, CmsIsTheSameUnitAsCubicMetresPerSecond) {
  auto table = MakeTable({{"TotalDischarge", "cms"}}, 1);
  auto q = Column(table.get(), "TotalDischarge");
  q->put_Value(0, Variant(12.5));
  // Exact equality shows that no conversion factor is applied between the two unit names.
  EXPECT_EQ(ValueIn(q.get(), 0, "m^3/s"), 12.5);
  ComPtr<IDoubleArray> values;
  ASSERT_EQ(q->GetValues("m^3/s", values.put()), S_OK);
  double v = 0;
  values->Data(0, &v);
  EXPECT_EQ(v, 12.5);
}

TEST(SampleTableTest, ValuesArePresentedAndTakenInTheDisplayUnit) {
  auto table = MakeTable({{"Stage", "m"}}, 2);
  auto stage = Column(table.get(), "Stage");
  ComPtr<IColumnFormat> format;
  stage->get_Format(format.put());
  ASSERT_EQ(format->put_DisplayUnitName("ft"), S_OK);
  // With a display unit set, put_Value takes feet: 10 ft is stored as 3.048 m and shown again as
  // 10.
  ASSERT_EQ(stage->put_Value(0, Variant(10.0)), S_OK);  // feet
  EXPECT_NEAR(ValueIn(stage.get(), 0), 10.0 * kFt, 1e-12);
  Variant shown;
  stage->get_Value(0, &shown);
  EXPECT_NEAR(shown.dblVal(), 10.0, 1e-12);
  format->put_Decimals(1);
  std::string text;
  stage->get_Text(0, &text);
  // The displayed 10 feet, with one decimal.
  EXPECT_EQ(text, "10.0");
  // A unit of another quantity is refused and keeps the display unit.
  EXPECT_EQ(format->put_DisplayUnitName("s"), E_INVALIDARG);
  ComPtr<IUnit> display;
  format->get_DisplayUnit(display.put());
  std::string name;
  display->get_Name(&name);
  EXPECT_EQ(name, "ft");
  // The storage unit is always answered; without a display unit values are in it.
  ComPtr<IUnit> storage;
  // Clearing the display unit leaves values in the storage unit, metres, so row 0 now reads 3.048.
  ASSERT_EQ(format->putref_DisplayUnit(nullptr), S_OK);
  ASSERT_EQ(format->get_Unit(storage.put()), S_OK);
  storage->get_Name(&name);
  EXPECT_EQ(name, "m");
  stage->get_Value(0, &shown);
  EXPECT_NEAR(shown.dblVal(), 10.0 * kFt, 1e-12);
}

TEST(SampleTableTest, DateTextAndMinMaxOfValidRows) {
  // No named columns: the table has only the helper's SampleNumber and Time, with three rows.
  auto table = MakeTable({}, 3);
  auto time = QueryAs<ISampleColumn2>(Column(table.get(), "Time").get());
  ASSERT_TRUE(time);
  // A date variant and a plain double both set a date value. Row 2's 0.25 is then made invalid.
  time->put_Value(0, Variant::Date(2.5));
  time->put_Value(1, Variant(7.0));
  time->put_Value(2, Variant(0.25));
  time->put_Valid(2, VARIANT_FALSE);
  ComPtr<ISample> row;
  table->get_Sample(1, row.put());
  ASSERT_EQ(row->put_Value(Variant("Time"), Variant("1899-12-31 00:00:00")), S_OK);  // 1.0
  std::string text;
  time->get_Text(0, &text);
  // 2.5 days shown as a date and time, with the half day appearing as 12:00:00.
  EXPECT_EQ(text, "1900-01-01 12:00:00");
  double lo = 0, hi = 0;
  // Valid rows 0 and 1 hold 2.5 and 1.0; invalid row 2 is skipped.
  ASSERT_EQ(time->GetMinMax(0, 3, &lo, &hi), S_OK);
  EXPECT_EQ(lo, 1.0);
  EXPECT_EQ(hi, 2.5);
  // The range holds only invalid row 2, so no valid value is found and the call answers S_FALSE.
  EXPECT_EQ(time->GetMinMax(2, 1, &lo, &hi), S_FALSE);
}

// GetMinMax answers what one pass over the valid rows in order with std::min and std::max
// answers, whichever rows the lanes of its scan fall on: an invalid row or a NaN never
// counts, and of the two zeros the first in row order is the one answered. GetValidCount
// counts the rows of the same range whose mask has bit 0 set, whatever its other bits.
TEST(SampleTableTest, MinMaxIsThatOfOnePassInRowOrder) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<BYTE> all9(9, 1), gap9{1, 1, 0, 1, 1, 1, 1, 1, 1};
  // Each case gives values and mask, a range (first, count), the expected result, min, max and
  // valid count.
  const struct {
    const char* name;
    std::vector<double> values;
    std::vector<BYTE> mask;
    LONG first, count;
    HRESULT hr;
    double lo, hi;
    LONG valid;
  } cases[] = {
      {"an invalid extreme", {3, -1, 2, 5, 4, 9}, {1, 0, 1, 1, 1, 0}, 0, 6, S_OK, 2, 5, 4},
      {"NaNs among the values", {kNan, 1, kNan, 3, 2}, {1, 1, 1, 1, 1}, 0, 5, S_OK, 1, 3, 5},
      {"+0 before -0 in a lane", {5, 0.0, 5, 5, -0.0}, {1, 1, 1, 1, 1}, 0, 5, S_OK, 0.0, 5, 5},
      {"-0 before +0", {-5, -0.0, -5, -5, 0.0, 1}, {1, 1, 1, 1, 1, 0}, 0, 6, S_OK, -5, -0.0, 5},
      {"a range clipped to the rows", {7, 8, 1, 9, 0}, {1, 1, 0, 1, 1}, -2, 5, S_OK, 7, 8, 2},
      {"a range in the rows", {7, 8, 1, 9, 0, 2, 3}, {1, 1, 1, 1, 1, 1, 0}, 3, 4, S_OK, 0, 9, 3},
      {"no valid row", {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, 0, 5, S_FALSE, 0, 0, 0},
      {"mask bits beside validity", {1, 2, 3, 4}, {3, 2, 1, 0}, 0, 9, S_OK, 1, 3, 2},
      {"NaNs in a block of eight", {kNan, 4, 1, kNan, 7, 2, 3, 5, 6}, all9, 0, 9, S_OK, 1, 7, 9},
      {"an invalid extreme in a block", {2, 3, 9, 4, 5, 6, 7, 8, 1}, gap9, 0, 9, S_OK, 1, 8, 8},
      {"-0 in a block, +0 after", {3, -0.0, 3, 3, 3, 3, 3, 3, 0.0}, all9, 0, 9, S_OK, -0.0, 3, 9},
  };
  // Worked cases: for the invalid extreme, the valid values are 3, 2, 5 and 4, giving 2, 5 and
  // four valid rows. For the clipped range, first -2 and count 5 cover rows 0 to 2, whose valid 7
  // and 8 give two. With mask bytes 3, 2, 1, 0, only rows 0 and 2 have bit 0 set.
  for (const auto& c : cases) {
    auto table = MakeTable({{"Stage", "m"}}, static_cast<LONG>(c.values.size()));
    auto stage = QueryAs<ISampleColumn2>(Column(table.get(), "Stage").get());
    base_calls::WriteColumn(stage.get(), c.values, c.mask);
    // Outputs start at -1, so the no-valid-row case shows that S_FALSE still writes 0 to both.
    double lo = -1, hi = -1;
    EXPECT_EQ(stage->GetMinMax(c.first, c.count, &lo, &hi), c.hr) << c.name;
    EXPECT_EQ(lo, c.lo) << c.name;
    EXPECT_EQ(hi, c.hi) << c.name;
    // Comparing with == cannot tell -0 from +0, so the sign bits are checked separately.
    EXPECT_EQ(std::signbit(lo), std::signbit(c.lo)) << c.name;
    EXPECT_EQ(std::signbit(hi), std::signbit(c.hi)) << c.name;
    LONG valid = -1;
    EXPECT_EQ(stage->GetValidCount(c.first, c.count, &valid), S_OK) << c.name;
    EXPECT_EQ(valid, c.valid) << c.name;
  }
}

TEST(SampleTableTest, RowsAndKeysOutOfRangeRaise) {
  auto table = MakeTable({{"Stage", "m"}}, 2);
  auto stage = Column(table.get(), "Stage");
  Variant v;
  // Row 2 is one past the last of the two rows.
  EXPECT_EQ(stage->get_Value(2, &v), E_INVALIDARG);
  EXPECT_EQ(stage->put_Value(-1, Variant(1.0)), E_INVALIDARG);
  // A null variant cannot become a double, so it is refused as a type mismatch.
  EXPECT_EQ(stage->put_Value(0, Variant::Null()), DISP_E_TYPEMISMATCH);
  ComPtr<ISample> row;
  EXPECT_EQ(table->get_Sample(2, row.put()), E_INVALIDARG);
  ASSERT_EQ(table->get_Sample(1, row.put()), S_OK);
  EXPECT_EQ(row->put_Value(Variant("Nope"), Variant(1.0)), E_INVALIDARG);
  auto error = GetErrorInfo();
  ASSERT_TRUE(error);
  // The row view's error message names the missing key.
  EXPECT_NE(error->description.find("Nope"), std::string::npos);
}

TEST(SampleTableTest, MembersAreCallableThroughDispatch) {
  auto table = MakeTable({{"Stage", "m"}}, 3);
  Variant count;
  // Dispatch by name reaches the table's get_Count, where Count is the row count.
  ASSERT_EQ(InvokeByName(table.get(), "Count", DISPATCH_PROPERTYGET, {}, &count), S_OK);
  EXPECT_EQ(count.lVal(), 3);
  Variant args[] = {Variant("Residuals"), Variant("m/s")};
  Variant column;
  // AddColumn through dispatch returns the new column as a dispatch pointer.
  ASSERT_EQ(InvokeByName(table.get(), "AddColumn", DISPATCH_METHOD, args, &column), S_OK);
  ASSERT_EQ(column.vt(), VT_DISPATCH);
  // A column's format members answer through the column's dispatch face too.
  Variant decimals[] = {Variant(4)};
  ASSERT_EQ(InvokeByName(column.pdispVal(), "Decimals", DISPATCH_PROPERTYPUT, decimals, nullptr),
            S_OK);
  Variant got;
  ASSERT_EQ(InvokeByName(column.pdispVal(), "Decimals", DISPATCH_PROPERTYGET, {}, &got), S_OK);
  EXPECT_EQ(got.lVal(), 4);
}

TEST(SampleTableTest, StoredTableLoadsBackIdenticalAndDamageLeavesItUnchanged) {
  auto table = RichTable();
  const std::string bytes = testenv::StreamBytes(table.get());
  auto loaded = Make<ISampleTable>(base::kClsidSampleTable);
  // Loading the saved bytes into a fresh table and saving again gives the same bytes.
  ASSERT_EQ(QueryAs<IPersistStream>(loaded.get())->Load(testenv::StreamOf(bytes).get()), S_OK);
  EXPECT_EQ(testenv::StreamBytes(loaded.get()), bytes);
  CLSID clsid;
  QueryAs<IPersist>(loaded.get())->GetClassID(&clsid);
  EXPECT_EQ(clsid, base::kClsidSampleTable);

  // Every truncation, and a count that claims more than the stream holds, fails cleanly.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    auto stm = testenv::StreamOf(bytes.substr(0, cut));
    // Every proper prefix, down to the empty one, must fail.
    ASSERT_NE(QueryAs<IPersistStream>(loaded.get())->Load(stm.get()), S_OK) << cut;
  }
  std::string huge("TSTB\1\0\0\0", 8);
  huge += std::string(4 + 4, '\0') + '\0';             // no name, no properties
  huge += std::string("\xff\xff\xff\x7f\0\0\0\0", 8);  // 2^31 - 1 rows
  huge += std::string("\1\0\0\0", 4);                  // one column
  huge += std::string(64, '\0');
  EXPECT_EQ(QueryAs<IPersistStream>(loaded.get())->Load(testenv::StreamOf(huge).get()),
            STG_E_READFAULT);
  // The refused loads left the table with what the first Load gave it.
  EXPECT_EQ(testenv::StreamBytes(loaded.get()), bytes);
}

}  // namespace

namespace {

// A text longer than a load accepts makes the save fail, instead of writing a table that
// could never be read back.
TEST(SampleTableTest, SaveRefusesTextsThatALoadWouldRefuse) {
  // 2^20 = 1048576 characters is the longest caption accepted; one more makes Save fail.
  const std::string longest(std::size_t{1} << 20, 'c');
  for (const bool too_long : {false, true}) {
    auto table = MakeTable({{"Stage", "m"}}, 2);
    Column(table.get(), "Stage")->put_Caption(too_long ? longest + "c" : longest);
    ComPtr<IStream> stm;
    ASSERT_EQ(CreateMemoryStream(stm.put()), S_OK);
    const HRESULT saved = QueryAs<IPersistStream>(table.get())->Save(stm.get(), true);
    if (too_long) {
      EXPECT_TRUE(FAILED(saved));
      continue;
    }
    ASSERT_EQ(saved, S_OK);
    // Rewinds before reading back what Save wrote.
    stm->Seek(0, STREAM_SEEK_SET, nullptr);
    auto loaded = Make<ISampleTable>(base::kClsidSampleTable);
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.get())->Load(stm.get()), S_OK);
    std::string caption;
    Column(loaded.get(), "Stage")->get_Caption(&caption);
    EXPECT_EQ(caption, longest);
  }
}

}  // namespace
