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
  return FlowDataBoundary([&] {
    ComPtr<ICollection> geo = CollectionOf(tree);
    FlowDataFields next = fields_;
    ReadSettings(settings_.get(), geo.get(), &next);
    // The settings' own "GeoFile" child is emptied; the next store refills it from the fields.
    Check<ICollection>(geo_file_->Clear());
    geo_file_ = geo;
    fields_ = std::move(next);
    *result = VARIANT_TRUE;
    return S_OK;
  });
}

}  // namespace tessaronlib
