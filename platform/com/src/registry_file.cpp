#include "registry_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "com/registry.h"
#include "fs/file_lock.h"
#include "fs/file_read.h"
#include "fs/folders.h"
#include "fs/replacing_write.h"
#include "registry_text.h"

namespace registry::detail {
namespace {

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const FileId& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

// The tree last read or written, and the file it came from; a damaged file is remembered
// too, so that it is not parsed again until it changes.
struct Cache {
  std::string path;
  FileId id;
  bool valid = false;
  HRESULT status = S_OK;
  std::shared_ptr<const Node> tree;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

const std::shared_ptr<const Node>& EmptyTree() {
  static const std::shared_ptr<const Node> empty = std::make_shared<const Node>();
  return empty;
}

HRESULT Remember(const std::string& path, const struct stat& st, HRESULT status,
                 std::shared_ptr<const Node> tree) {
  Cache& c = TheCache();
  c.path = path;
  c.id = IdOf(st);
  c.valid = true;
  c.status = status;
  c.tree = std::move(tree);
  return status;
}

HRESULT Load(const std::string& path, std::shared_ptr<const Node>* out) {
  *out = EmptyTree();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? S_OK : REGDB_E_READREGDB;
  const Cache& c = TheCache();
  if (c.valid && c.path == path && c.id == IdOf(st)) {
    *out = c.tree;
    return c.status;
  }
  // Remembered by the id seen before the read: a change in between costs one more read.
  std::string contents;
  const fs::ReadResult read = fs::ReadFile(path, kMaxTextSize, &contents);
  if (!read.ok()) {
    if (read.error == fs::ReadError::kCannotOpen && read.sys_error == ENOENT) return S_OK;
    return REGDB_E_READREGDB;  // perhaps passing: tried again next time
  }
  auto tree = std::make_shared<Node>();
  if (!Parse(contents, tree.get())) return Remember(path, st, REGDB_E_READREGDB, EmptyTree());
  *out = tree;
  return Remember(path, st, S_OK, std::move(tree));
}

HRESULT Replace(const std::string& path, const std::shared_ptr<const Node>& tree,
                const std::string& contents) {
  if (contents.size() > kMaxTextSize) return REGDB_E_WRITEREGDB;
  if (!fs::WriteFileReplacing(path, contents).ok()) return REGDB_E_WRITEREGDB;
  // Under the lock no one else writes; the file is the one just renamed into place.
  if (struct stat st{}; ::stat(path.c_str(), &st) == 0) Remember(path, st, S_OK, tree);
  return S_OK;
}

}  // namespace

HRESULT Snapshot(std::shared_ptr<const Node>* out) { return Load(RegistryPath(), out); }

HRESULT Edit(const std::function<HRESULT(Node& root)>& edit) {
  const std::string path = RegistryPath();
  if (!fs::MakeFolders(fs::FolderOf(path))) return REGDB_E_WRITEREGDB;
  fs::FileLock lock;
  if (fs::FileLock::AcquireWaiting(path + ".lock", &lock) != fs::LockError::kNone)
    return REGDB_E_WRITEREGDB;
  std::shared_ptr<const Node> current;
  HRESULT hr = Load(path, &current);
  if (FAILED(hr)) return hr;
  auto edited = std::make_shared<Node>(*current);
  hr = edit(*edited);
  if (hr != S_OK) return hr;
  // An edit that changes nothing leaves the file as it is: no write and no sync (the
  // program's every start registers it again).
  const std::string contents = Serialize(*edited);
  if (contents == Serialize(*current)) return S_FALSE;
  return Replace(path, edited, contents);
}

}  // namespace registry::detail
