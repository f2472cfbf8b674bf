// Compound files on disk: opening and creating them, and writing them safely (a temporary
// file beside the target, renamed over it only once it is complete).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "compound_file.h"
#include "file_lock.h"
#include "storage_tree.h"

namespace storage {
namespace {

HRESULT ErrnoToStg(int err) {
  switch (err) {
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

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t NewFileMode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes a rename in `folder` durable; a folder that cannot be opened is left as it is.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes `root` into a new temporary file in `path`'s folder and renames it over `path`.
// On success *lock holds the new file, locked exclusively.
HRESULT SaveReplacing(const std::string& path, const Node& root, FileLock* lock) {
  std::string temp = FolderOf(path) + "/.stg-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return ErrnoToStg(errno);
  FileLock new_lock(::dup(fd));
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(temp.c_str());
    return STG_E_WRITEFAULT;
  }
  std::vector<char> buffer(1 << 20);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  HRESULT hr = WriteCompoundFile(root, file);
  if (hr == S_OK && (std::fflush(file) != 0 || std::ferror(file))) hr = STG_E_WRITEFAULT;
  if (hr == S_OK && ::fchmod(fd, NewFileMode(path)) != 0) hr = STG_E_WRITEFAULT;
  // The new file reaches the disk before it replaces the old one, so a crash leaves one of
  // the two whole.
  if (hr == S_OK && ::fsync(fd) != 0) hr = STG_E_WRITEFAULT;
  if (std::fclose(file) != 0 && hr == S_OK) hr = STG_E_WRITEFAULT;
  if (hr == S_OK && (new_lock.fd() < 0 || ::flock(new_lock.fd(), LOCK_EX | LOCK_NB) != 0))
    hr = STG_E_WRITEFAULT;
  if (hr == S_OK && ::rename(temp.c_str(), path.c_str()) != 0) hr = ErrnoToStg(errno);
  if (hr != S_OK) {
    ::unlink(temp.c_str());
    return hr;
  }
  SyncFolder(FolderOf(path));
  *lock = std::move(new_lock);
  return S_OK;
}

// Whether a replacing file can be written beside `path`, tried the way a save makes one.
HRESULT CanReplace(const std::string& path) {
  std::string temp = FolderOf(path) + "/.stg-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return ErrnoToStg(errno);
  ::close(fd);
  ::unlink(temp.c_str());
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

// The whole file, mapped read-only; empty for an empty file.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() {
    if (size_) ::munmap(data_, size_);
  }

  HRESULT Map(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
    if (st.st_size == 0) return S_OK;
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                     MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) return STG_E_READFAULT;
    data_ = p;
    size_ = static_cast<std::size_t>(st.st_size);
    return S_OK;
  }

  const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(data_); }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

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
  HRESULT hr = FileLock::Acquire(path, LockKind::kExclusive, &lock);
  if (hr == S_OK) {
    // The previous file stays until the new tree is committed or released. A target that
    // no save could replace (a folder, a folder refusing new files) fails here, since a
    // root released uncommitted has no way left to report it.
    if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    struct stat st;
    if (::fstat(lock.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
    hr = CanReplace(path);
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
  HRESULT hr = FileLock::Acquire(path, LockForMode(mode), &lock);
  if (hr != S_OK) return hr;
  std::shared_ptr<Node> root;
  {
    MappedFile file;
    hr = file.Map(lock.fd());
    if (hr != S_OK) return hr;
    hr = ReadCompoundFile(file.data(), file.size(), &root);
  }
  if (hr != S_OK) return hr;
  const StorageAccess access{WantsWrite(mode), (mode & STGM_TRANSACTED) != 0};
  *out = MakeStorage(root, std::make_shared<TreeState>(), access,
                     std::make_unique<DocFile>(path, std::move(lock)))
             .detach();
  return S_OK;
}
