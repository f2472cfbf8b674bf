/*
 * Turns STGM flags into advisory file locks and lock failures into storage error codes.
 * LockForMode picks the lock kind, AcquireLock takes it and maps each fs::LockError to an HRESULT,
 * and IsFileHeldForWriting uses the check-only kind as a probe for writers.
 */
#include "share_mode.h"

#include "storage/storage.h"

namespace storage {

LockKind LockForMode(DWORD mode) {
  // Write access always locks exclusively, whatever the sharing bits say; only readers look at the
  // share bits (0x70). For example, STGM_READ | STGM_SHARE_DENY_WRITE (0x20) gives kShared.
  const DWORD access = mode & 0x3;
  if (access == STGM_WRITE || access == STGM_READWRITE) return LockKind::kExclusive;
  switch (mode & 0x70) {
    case STGM_SHARE_EXCLUSIVE:
    case STGM_SHARE_DENY_READ:
      return LockKind::kExclusive;
    case STGM_SHARE_DENY_WRITE:
      return LockKind::kShared;
    default:
      return LockKind::kCheckOnly;
  }
}

HRESULT AcquireLock(const std::string& path, LockKind kind, FileLock* out) {
  switch (FileLock::Acquire(path, kind, out)) {
    case fs::LockError::kNone:
      return S_OK;
    case fs::LockError::kNotFound:
      return STG_E_FILENOTFOUND;
    case fs::LockError::kCannotOpen:
      return STG_E_ACCESSDENIED;
    case fs::LockError::kHeld:
      return STG_E_SHAREVIOLATION;
    case fs::LockError::kFailed:
      break;
  }
  // kFailed, and any value the switch does not name, becomes STG_E_LOCKVIOLATION.
  return STG_E_LOCKVIOLATION;
}

}  // namespace storage

bool IsFileHeldForWriting(const std::string& path) {
  storage::FileLock lock;
  // A share violation under kCheckOnly means some holder has the file for writing; not-found and
  // every other error count as not held.
  return storage::AcquireLock(path, storage::LockKind::kCheckOnly, &lock) == STG_E_SHAREVIOLATION;
}
