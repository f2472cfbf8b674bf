// Compound files on disk: opening and creating them, and writing them safely (a replacing
// write: the previous file stays whole until the new one is complete and synced).

#include <cerrno>
#include <cstdio>

#include "compound_file.h"
#include "fs/replacing_write.h"
#include "share_mode.h"
#include "storage_tree.h"

namespace storage {
namespace {

HRESULT ErrnoToStg(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return STG_E_MEDIUMFULL;
    case EACCES:
    case EPERM:
    case EROFS:
      return STG_E_ACCESSDENIED;
    case ENOENT:
    case ENOTDIR:
      return STG_E_PATHNOTFOUND;
    default:
      return STG_E_WRITEFAULT;
  }
}

HRESULT WriteErrorToStg(const fs::WriteResult& r) {
  switch (r.error) {
    case fs::WriteError::kNone:
      return S_OK;
    case fs::WriteError::kNotReplaceable:
      return STG_E_ACCESSDENIED;
    case fs::WriteError::kCannotCreate:
    case fs::WriteError::kRenameFailed:
      return ErrnoToStg(r.sys_error);
    case fs::WriteError::kWriteFailed:
      return r.sys_error == ENOSPC || r.sys_error == EDQUOT ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
  }
  return STG_E_WRITEFAULT;
}

// Writes `root` as the new file of `path` (see fs::ReplacingFile). On success *lock holds the
// new file, locked exclusively.
HRESULT SaveReplacing(const std::string& path, const Node& root, FileLock* lock) {
  fs::ReplacingFile file;
  fs::WriteResult r = file.Open(path);
  if (!r.ok()) return WriteErrorToStg(r);
  FileLock new_lock;
  if (FileLock::LockDuplicate(file.fd(), LockKind::kExclusive, &new_lock) != fs::LockError::kNone)
    return STG_E_WRITEFAULT;
  std::FILE* stream = file.Stream();
  if (!stream) return STG_E_WRITEFAULT;
  if (const HRESULT hr = WriteCompoundFile(root, stream); hr != S_OK) {
    // A write refused by the file (a full disk, say) says why better than libgsf can.
    if (hr == STG_E_WRITEFAULT && !file.Write({}).ok()) return WriteErrorToStg(file.Write({}));
    return hr;
  }
  r = file.Commit();
  if (!r.ok()) return WriteErrorToStg(r);
  *lock = std::move(new_lock);
  return S_OK;
}

class DocFile : public RootFile {
 public:
  DocFile(std::string path, FileLock lock) : path_(std::move(path)), lock_(std::move(lock)) {}

  HRESULT Save(const Node& root) override { return SaveReplacing(path_, root, &lock_); }
  const std::string& path() const override { return path_; }

 private:
  std::string path_;
  FileLock lock_;
};

bool WantsWrite(DWORD mode) {
  const DWORD access = mode & 0x3;
  return access == STGM_WRITE || access == STGM_READWRITE;
}

}  // namespace
}  // namespace storage

HRESULT StgCreateDocfile(const std::string& path, DWORD mode, IStorage** out) {
  using namespace storage;
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (path.empty()) return STG_E_INVALIDNAME;
  if (!WantsWrite(mode)) return STG_E_INVALIDFLAG;
  auto root = std::make_shared<Node>();
  auto state = std::make_shared<TreeState>();
  FileLock lock;
  HRESULT hr = AcquireLock(path, LockKind::kExclusive, &lock);
  if (hr == S_OK) {
    // The previous file stays until the new tree is committed or released. A target that
    // no save could replace (a file this process may not write, a folder refusing new
    // files) fails here, since a root released uncommitted has no way left to report it.
    if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    hr = WriteErrorToStg(fs::CheckReplaceable(path));
    if (hr != S_OK) return hr;
    state->dirty = true;
  } else if (hr == STG_E_FILENOTFOUND) {
    hr = SaveReplacing(path, *root, &lock);
    if (hr != S_OK) return hr;
  } else {
    return hr;
  }
  const StorageAccess access{true, (mode & STGM_TRANSACTED) != 0};
  *out =
      MakeStorage(root, state, access, std::make_unique<DocFile>(path, std::move(lock))).detach();
  return S_OK;
}

HRESULT StgOpenStorage(const std::string& path, DWORD mode, IStorage** out) {
  using namespace storage;
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  FileLock lock;
  HRESULT hr = AcquireLock(path, LockForMode(mode), &lock);
  if (hr != S_OK) return hr;
  std::shared_ptr<ByteSource> bytes;
  hr = OpenFileBytes(lock.fd(), &bytes);
  if (hr != S_OK) return hr;
  std::shared_ptr<Node> root;
  hr = ReadCompoundFile(std::move(bytes), &root);
  if (hr != S_OK) return hr;
  const StorageAccess access{WantsWrite(mode), (mode & STGM_TRANSACTED) != 0};
  *out = MakeStorage(root, std::make_shared<TreeState>(), access,
                     std::make_unique<DocFile>(path, std::move(lock)))
             .detach();
  return S_OK;
}
