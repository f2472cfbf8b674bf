// Share modes of compound files as advisory locks on the file (fs::FileLock): a holder with
// write access or exclusive sharing locks it exclusively, a reader that denies writers locks
// it shared, and a reader that denies nobody only checks that no writer holds it.
#pragma once

#include <string>

#include "com/types.h"
#include "fs/file_lock.h"

namespace storage {

using fs::FileLock;
using fs::LockKind;

// The lock that opening with `mode` (STGM_ flags) takes.
LockKind LockForMode(DWORD mode);

// Opens `path` and takes `kind` (never blocking, regular files only). STG_E_FILENOTFOUND,
// STG_E_ACCESSDENIED (not permitted, or not a regular file), STG_E_SHAREVIOLATION when
// another holder's lock conflicts, STG_E_LOCKVIOLATION when locking fails otherwise.
HRESULT AcquireLock(const std::string& path, LockKind kind, FileLock* out);

}  // namespace storage
