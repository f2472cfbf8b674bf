#include "session/kept_parts.h"

#include <algorithm>

#include "com/error_info.h"
#include "text/ascii.h"

namespace tessaron {

namespace {

constexpr DWORD kWriteMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;

void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) throw ComError(hr, IStorage::kIid, what);
}

bool SamePlace(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const std::string& x, const std::string& y) { return text::EqualsIgnoreCase(x, y); });
}

}  // namespace

void KeptParts::Keep(IStorage* parent, const std::vector<std::string>& place,
                     const std::string& name) {
  Part part{place, name, nullptr};
  Check(CreateMemoryStorage(part.copy.put()), name);
  Check(CopyElement(parent, name, part.copy.get()), name);
  parts_.push_back(std::move(part));
}

void KeptParts::WriteBack(IStorage* root) const {
  for (const Part& part : parts_) {
    ComPtr<IStorage> at(root);
    for (const std::string& step : part.place) {
      ComPtr<IStorage> next;
      if (at->OpenStorage(step, kWriteMode, next.put()) != S_OK) {
        Check(at->CreateStorage(step, kCreateMode, next.put()), step);
      }
      at = next;
    }
    Check(CopyElement(part.copy.get(), part.name, at.get()), part.name);
  }
}

std::vector<std::string> KeptParts::Paths() const {
  std::vector<std::string> paths;
  for (const Part& part : parts_) {
    std::string path;
    for (const std::string& step : part.place) path += step + "/";
    paths.push_back(path + part.name);
  }
  return paths;
}

std::vector<std::string> KeptParts::NamesAt(const std::vector<std::string>& place) const {
  std::vector<std::string> names;
  for (const Part& part : parts_) {
    if (SamePlace(part.place, place)) names.push_back(part.name);
  }
  return names;
}

void KeptParts::Forget(const std::vector<std::string>& place, const std::string& name) {
  std::erase_if(parts_, [&](const Part& part) {
    return SamePlace(part.place, place) &&
           (name.empty() || text::EqualsIgnoreCase(part.name, name));
  });
}

}  // namespace tessaron
