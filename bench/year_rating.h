// A rating at full size for the benchmarks: a year of one-minute continuous data (525,600
// rows of "Time", "Stage" and "VelocityX") and 200 measurement sources of one row each.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "common/base_calls.h"
#include "session/session.h"

namespace bench {

constexpr LONG kMinutes = 525600;
constexpr int kMeasurements = 200;

inline ComPtr<ISampleTable> Minutes() {
  using namespace base_calls;
  auto table =
      MakeTable({{"Time", "", "VariantDate"}, {"Stage", "m"}, {"VelocityX", "m/s"}}, kMinutes);
  std::vector<double> values(kMinutes);
  for (LONG r = 0; r < kMinutes; ++r) values[r] = 39814.0 + r / 1440.0;
  WriteColumn(RequireColumn(table.get(), "Time").get(), values);
  for (LONG r = 0; r < kMinutes; ++r) values[r] = 1.2 + 0.3 * ((r % 720) / 720.0);
  WriteColumn(RequireColumn(table.get(), "Stage").get(), values);
  for (LONG r = 0; r < kMinutes; ++r) values[r] = 0.4 + 0.2 * ((r % 360) / 360.0);
  WriteColumn(RequireColumn(table.get(), "VelocityX").get(), values);
  return table;
}

// Measurement `m`: one row 1.8 days after the one before.
inline ComPtr<ISampleTable> Measurement(int m) {
  using namespace base_calls;
  auto table = MakeTable({{"Time", "", "VariantDate"},
                          {"Duration", "s"},
                          {"Stage", "m"},
                          {"TotalDischarge", "m^3/s"},
                          {"MeanVelocity", "m/s"}},
                         1);
  const double values[] = {39814.5 + m * 1.8, 600.0, 1.3 + 0.001 * m, 4.0 + 0.01 * m, 0.45};
  for (LONG c = 0; c < 5; ++c) WriteColumn(ColumnAt(table.get(), c).get(), {&values[c], 1});
  return table;
}

// Fills `session` with the year and the measurements and saves it at `path`; aborts on any
// failure.
inline void WriteYearRating(tessaron::CSession& session, const std::string& path) {
  if (!session.AddSourceData("ContinuousQ", "year.csv", Minutes().get(), nullptr)) std::abort();
  for (int m = 0; m < kMeasurements; ++m) {
    if (!session.AddSourceData("InstantaneousQ", "m.csv", Measurement(m).get(), nullptr)) {
      std::abort();
    }
  }
  if (!session.Save(path)) std::abort();
}

}  // namespace bench
