// Site images: copies of picture files in the rating folder, listed under the session
// settings' "Images" with a caption and the mark of the one primary image.
#include <algorithm>
#include <cstdint>

#include "common/base_calls.h"
#include "fs/file_status.h"
#include "fs/folders.h"
#include "session/local_files.h"
#include "session/session.h"
#include "session/session_names.h"
#include "text/ascii.h"

namespace tessaron {

using namespace base_calls;

namespace {

// "stem" and ".ext" of a file name (the extension from its last dot; "" without one).
std::pair<std::string, std::string> SplitExtension(const std::string& file_name) {
  // Splits at the last dot: "archive.tar.gz" gives "archive.tar" and ".gz", and ".profile" gives
  // "" and ".profile".
  const auto dot = file_name.find_last_of('.');
  if (dot == std::string::npos) return {file_name, ""};
  return {file_name.substr(0, dot), file_name.substr(dot)};
}

// The `n`th name tried for `file_name`: the name itself, then stem1.ext, stem2.ext, ...
std::string Numbered(const std::pair<std::string, std::string>& parts, std::int64_t n) {
  // For example {"photo", ".jpg"} with n = 2 gives "photo2.jpg", and {"notes", ""} with n = 1
  // gives "notes1".
  return n == 0 ? parts.first + parts.second : parts.first + std::to_string(n) + parts.second;
}

}  // namespace

// Refuses with the caller's error key and parameter when the session has no path. Otherwise it
// returns the rating folder from UpdateSessionPath, to which callers append a bare file name.
bool CSession::ImageFolder(const char* key, const std::string& param1, std::string* folder) {
  if (path_.empty()) {
    SetError(key, param1);
    return false;
  }
  *folder = UpdateSessionPath();
  return true;
}

// Indexes are positions in "Images", checked against the item count first, so a negative or too
// large index gives null.
ComPtr<ICollection> CSession::ImageAt(int index) {
  ComPtr<ICollection> images = Child(Require<ICollection>(settings_.get()).get(), "Images");
  if (index < 0 || index >= ItemCount(images.get())) return nullptr;
  return FindChild(images.get(), Variant(LONG{index}));
}

// Tries names from n = 0 up and returns at the first one missing in `folder`, so it only ever
// returns true.
bool CSession::MakeUniqueFileName(const std::string& folder, std::string& file_name) {
  const auto parts = SplitExtension(file_name);
  for (std::int64_t n = 0;; ++n) {
    const std::string candidate = Numbered(parts, n);
    if (!fs::Exists(folder + candidate)) {
      file_name = candidate;
      return true;
    }
  }
}

bool CSession::AddImage(const std::string& source_path, SHORT primary) {
  std::string folder;
  if (!ImageFolder("UnableToAddImage", source_path, &folder)) return false;
  ComPtr<ICollection> images = Child(Require<ICollection>(settings_.get()).get(), "Images");
  const LONG count = ItemCount(images.get());
  // Starting at -1 makes the first entry "0000". Entries "0000" and "0003" give largest 3, so the
  // new entry is "0004" and gaps are not filled.
  std::int64_t largest = -1;
  for (LONG i = 0; i < count; ++i) {
    largest = std::max(largest, LeadingInteger(ItemName(images.get(), i)));
  }
  const std::string file_name(FileNamePart(source_path));
  // Both checks run before any file is made, so a refused image leaves the folder and the list as
  // they were.
  if (largest >= kMaxNameNumber || !fs::IsPlainName(file_name)) {
    SetError("UnableToAddImage", source_path);
    return false;
  }

  // The copy is created exclusively under the first free name, never as the rating file.
  const std::string rating_file(FileNamePart(path_));
  const auto parts = SplitExtension(file_name);
  std::string target;
  CopyResult copied = CopyResult::kTargetExists;
  // `copied` starts as kTargetExists to enter the loop, and each taken name moves on to the next
  // number. A name equal to the rating file, ignoring case, is skipped, so "rating.tqdata" becomes
  // "rating1.tqdata". Any other result ends the loop.
  for (std::int64_t n = 0; copied == CopyResult::kTargetExists; ++n) {
    target = Numbered(parts, n);
    if (text::EqualsIgnoreCase(target, rating_file)) continue;
    copied = CopyToNewFile(source_path, folder + target);
  }
  if (copied != CopyResult::kCopied) {
    SetError("UnableToAddImage", source_path);
    return false;
  }

  // Other marks are cleared only after the copy succeeded, so a failed add keeps the current
  // primary.
  if (primary != 0) {
    for (const auto& image : Children(images.get())) Put(image.get(), "Primary", Variant::I2(0));
  }
  // ZeroPadded(largest + 1, 4): with largest 3 this gives "0004".
  ComPtr<ICollection> image = Child(images.get(), ZeroPadded(largest + 1, 4));
  Put(image.get(), "FilePath", Variant(target));
  Put(image.get(), "Primary", Variant::I2(primary));
  Put(image.get(), "Caption", Variant(target));
  return true;
}

// Only the stored name's file-name part is used, joined to the rating folder. Non-plain names, the
// rating file in any case, and anything RemoveRegularFile refuses all fail. The entry is removed
// only after its file is.
bool CSession::DeleteImage(int index) {
  ComPtr<ICollection> image = ImageAt(index);
  if (!image) return false;
  std::string stored;
  Check<ICollection>(VariantToString(Get(image.get(), "FilePath", Variant("")), &stored));
  const std::string file_name(FileNamePart(stored));
  std::string folder;
  if (!ImageFolder("UnableToDeleteFile", file_name, &folder)) return false;
  // Only a file of the rating folder itself, and never the rating file.
  const std::string path = folder + file_name;
  if (!fs::IsPlainName(file_name) || text::EqualsIgnoreCase(file_name, FileNamePart(path_)) ||
      !fs::RemoveRegularFile(path)) {
    // Once a folder is known, the error parameter is the full path, not the stored value.
    SetError("UnableToDeleteFile", path);
    return false;
  }
  ComPtr<ICollection> images = Child(settings_.get(), "Images");
  Check<ICollection>(images->Remove(Variant(LONG{index})));
  return true;
}

std::string CSession::GetImageCaption(int index) {
  ComPtr<ICollection> image = ImageAt(index);
  if (!image) return {};
  std::string caption;
  // An entry without a Caption yields " ", while an index out of range yields "".
  Check<ICollection>(VariantToString(Get(image.get(), "Caption", Variant(" ")), &caption));
  return caption;
}

bool CSession::SetImageCaption(int index, const std::string& caption) {
  ComPtr<ICollection> image = ImageAt(index);
  if (!image) return false;
  Put(image.get(), "Caption", Variant(caption));
  return true;
}

bool CSession::MakeImagePrimary(int index) {
  if (!ImageAt(index)) return false;
  ComPtr<ICollection> images = Child(settings_.get(), "Images");
  for (LONG i = 0; i < ItemCount(images.get()); ++i) {
    if (auto image = FindChild(images.get(), Variant(i))) {
      // -1 marks the primary image, and every other existing entry gets 0.
      Put(image.get(), "Primary", Variant::I2(i == index ? -1 : 0));
    }
  }
  return true;
}

}  // namespace tessaron
