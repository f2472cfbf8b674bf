// FlowData's geo-file members: the "GeoFile" settings tree written to and read from a file.
#include "flowdata/flow_data_object.h"

#include <cmath>
#include <optional>

#include "common/base_calls.h"
#include "flowdata/flow_data_settings.h"
#include "flowdata/geo_file_format.h"
#include "flowdata/geo_points.h"
#include "flowdata/stage_area_table.h"
#include "flowdata/tree_conversion.h"
#include "fs/replacing_write.h"

namespace tessaronlib {

namespace {

// Stage limits that a rating holds: finite, the lower below the upper. A rating that never
// stored its limits reads 1.0 and 0.0, a new FlowData holds -1.0 twice: neither is a range.
bool IsStageRange(double lo, double hi) {
  return std::isfinite(lo) && std::isfinite(hi) && lo < hi;
}

// The value `name` of the file's tree as a double, when it has one.
std::optional<double> FileNumber(ICollection* geo, const char* name) {
  double d = 0.0;
  const Variant v = base_calls::Peek(geo, Variant(name));
  if (v.IsEmpty() || FAILED(VariantToDouble(v, &d))) return std::nullopt;
  return d;
}

// The stage limits of a rating without limits of its own, after a geo file was read into
// `f`: the file's, when it has them, else the range of the geometry it describes, else
// none (-1.0 twice, as a new FlowData).
void TakeStageLimitsFromFile(ICollection* geo, FlowDataFields* f) {
  if (IsStageRange(f->min_stage, f->max_stage)) return;
  const auto lo = FileNumber(geo, "MinStageInMeters");
  const auto hi = FileNumber(geo, "MaxStageInMeters");
  if (lo && hi && IsStageRange(*lo, *hi)) {
    f->min_stage = *lo;
    f->max_stage = *hi;
  } else if (const auto range = GeometryStageRange(f->geometry_type, f->dims, f->points);
             range && IsStageRange(range->lo, range->hi)) {
    f->min_stage = range->lo;
    f->max_stage = range->hi;
  } else {
    f->min_stage = -1.0;
    f->max_stage = -1.0;
  }
}

}  // namespace

HRESULT FlowData::WriteToGeoFile(const std::string& path, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (path.empty()) return S_OK;
  return FlowDataBoundary([&] {
    fs::ReplacingFile file;
    if (!file.Open(path).ok()) {
      SetError("UnableToSaveFile", path);
      return S_OK;
    }
    const std::string header = GeoFileHeader();
    if (!file.Write(header).ok()) {
      SetError("UnableToWriteFile", path);
      return S_OK;
    }
    geo_file_ = WriteSettings(fields_, settings_.get());
    // The file carries at most 20 points; FlowData and its settings keep all of theirs.
    ComPtr<ICollection> copy;
    Check<ICollection>(geo_file_->Clone(copy.put()));
    WritePointList(copy.get(), ResamplePointsForGeoFile(ReadPointList(copy.get())));
    KesLib::CollectionRef tree;
    std::string body;
    // Never a file that the reader would refuse.
    if (FAILED(TreeFromCollection(copy.get(), &tree)) || !tree.WriteTree(&body) ||
        header.size() + body.size() > kMaxGeoFileBytes || !file.Write(body).ok() ||
        !file.Commit().ok()) {
      SetError("UnableToWriteFile", path);
      return S_OK;
    }
    *result = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT FlowData::ReadFromGeoFile(const std::string& path, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (path.empty()) return S_OK;
  KesLib::CollectionRef tree;
  std::string comma_number;
  switch (ReadGeoFile(path, &tree, &comma_number)) {
    case GeoFileRead::kCannotOpen:
      SetError("UnableToOpenFile", path);
      return S_OK;
    case GeoFileRead::kCannotRead:
      SetError("UnableToReadFile", path);
      return S_OK;
    case GeoFileRead::kDecimalComma:
      SetError("GeoFileDecimalComma", path, comma_number);
      return S_OK;
    case GeoFileRead::kRead:
      break;
  }
  return FlowDataBoundary([&] {
    ComPtr<ICollection> geo = CollectionOf(tree);
    FlowDataFields next = fields_;
    ReadSettings(settings_.get(), geo.get(), &next);
    // A channel that the Section Geometry form would refuse is refused with its reason, and
    // nothing changes.
    if (const auto refusal = RefuseChannel(next.geometry_type, next.dims, next.points)) {
      SetError(refusal->key, refusal->param1, refusal->param2);
      return S_OK;
    }
    TakeStageLimitsFromFile(geo.get(), &next);
    // The settings' own "GeoFile" child is emptied; the next store refills it from the fields.
    Check<ICollection>(geo_file_->Clear());
    geo_file_ = geo;
    fields_ = std::move(next);
    *result = VARIANT_TRUE;
    return S_OK;
  });
}

}  // namespace tessaronlib
