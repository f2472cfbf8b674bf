// FlowData's geo-file members: the "GeoFile" settings tree written to and read from a file.
#include "flowdata/flow_data_object.h"

#include "flowdata/flow_data_settings.h"
#include "flowdata/geo_file_format.h"
#include "flowdata/geo_points.h"
#include "flowdata/tree_conversion.h"
#include "fs/replacing_write.h"

namespace tessaronlib {

HRESULT FlowData::WriteToGeoFile(const std::string& path, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (path.empty()) return S_OK;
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
  ComPtr<ICollection> geo;
  HRESULT hr = StoreSettings(fields_, settings_.get(), &geo);
  if (FAILED(hr)) return hr;
  geo_file_ = geo;
  // The file carries at most 20 points; FlowData and its settings keep all of theirs.
  ComPtr<ICollection> copy;
  if (FAILED(hr = geo_file_->Clone(copy.put()))) return hr;
  if (!copy) return E_POINTER;
  std::vector<SectionPoint> points;
  if (FAILED(hr = ReadPoints(copy.get(), &points)) ||
      FAILED(hr = WritePoints(copy.get(), ResamplePointsForGeoFile(points)))) {
    return hr;
  }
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
}

HRESULT FlowData::ReadFromGeoFile(const std::string& path, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (path.empty()) return S_OK;
  KesLib::CollectionRef tree;
  switch (ReadGeoFile(path, &tree)) {
    case GeoFileRead::kCannotOpen:
      SetError("UnableToOpenFile", path);
      return S_OK;
    case GeoFileRead::kCannotRead:
      SetError("UnableToReadFile", path);
      return S_OK;
    case GeoFileRead::kRead:
      break;
  }
  ComPtr<ICollection> geo;
  HRESULT hr = CollectionFromTree(tree, &geo);
  if (FAILED(hr)) return hr;
  FlowDataFields next = fields_;
  if (FAILED(hr = LoadSettingsFields(settings_.get(), geo.get(), &next))) return hr;
  // The settings' own "GeoFile" child is emptied; the next store refills it from the fields.
  if (FAILED(hr = geo_file_->Clear())) return hr;
  geo_file_ = geo;
  fields_ = std::move(next);
  *result = VARIANT_TRUE;
  return S_OK;
}

}  // namespace tessaronlib
