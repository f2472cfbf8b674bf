// Replacing a file whole, so that readers and crashes see the old file or the new one, never
// a mix: the bytes go to a temporary file beside the target, which gets the target's mode, is
// synced and renamed over the target; then the folder is synced, so that the rename itself
// survives a power loss.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

enum class WriteError {
  kNone,
  kNotReplaceable,  // the target is a folder or another file that is not regular, or is not
                    // writable by this process
  kCannotCreate,    // no temporary file can be made beside the target (no such folder, or
                    // the folder takes no new files)
  kWriteFailed,     // writing, syncing or closing the temporary file failed
  kRenameFailed,    // the temporary file could not be renamed over the target
};

// What a replacing write did. Whenever `error` is not kNone, the target is byte for byte as it
// was and no temporary file is left behind; when it is kNone, the target holds the new bytes.
struct WriteResult {
  WriteError error = WriteError::kNone;
  int sys_error = 0;  // errno of the call that failed; 0 when a check refused
  // False when syncing the folder failed after the rename: the new file is in place, but a
  // power loss may still bring back the old one.
  bool folder_synced = true;
  bool ok() const { return error == WriteError::kNone; }
};

// One replacing write, in steps: Open, then Write or Stream as the bytes come, then Commit.
// Destroyed without a successful Commit, it removes its temporary file and leaves the target
// as it was.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // Starts replacing `target`. A symbolic link is followed to the file it names, which is the
  // one replaced (created when missing); the link stays. Refuses at once, before making any
  // file: kNotReplaceable for a target that exists and is not a regular file or that this
  // process may not write; kCannotCreate when no temporary file can be made in its folder.
  // On success the temporary file is open and empty, readable by its owner only until Commit,
  // and marked as in use (an exclusive flock) while it stays open.
  WriteResult Open(const std::string& target);

  // Appends `bytes`. A failure is kept: every later call answers it, and Commit (or the
  // destructor) removes the temporary file.
  WriteResult Write(std::string_view bytes);

  // A buffered stream over the temporary file, for writers that take a FILE*: its writes go
  // through Write, and it can seek. It belongs to this object, which flushes and closes it in
  // Commit; the caller never closes it. Null when no file is open or no stream can be made.
  std::FILE* Stream();

  // The descriptor of the temporary file (-1 when none is open), for taking a lock on the file
  // that is to replace the target: a duplicate refers to the target's new file after Commit.
  // Write through Write or Stream, never to the descriptor.
  int fd() const { return fd_; }

  // Flushes the stream; gives the file the replaced file's mode, and its owner and group where
  // this process may (a new target gets 0666 & ~umask); syncs and closes the file, renames it
  // over the target and syncs the folder. After success the target holds exactly the bytes
  // written; after failure it is as it was and the temporary file is gone.
  WriteResult Commit();

  // The file being replaced, with symbolic links resolved.
  const std::string& target() const { return target_; }

 private:
  void Abandon();
  WriteResult Fail(WriteError error, int sys_error);

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool existed_ = false;  // whether the target existed at Open, with these attributes:
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  WriteResult failed_;  // the first failure; later calls answer it
  std::FILE* stream_ = nullptr;
  std::vector<char> stream_buffer_;
};

// Replaces `target` by `bytes` as ReplacingFile does, in one call.
WriteResult WriteFileReplacing(const std::string& target, std::string_view bytes);

// Whether `target` could be replaced now: the checks of ReplacingFile::Open, with a temporary
// file made and removed again. The target is not touched.
WriteResult CheckReplaceable(const std::string& target);

// Removes the temporary files that replacing writes of `target` left behind because they were
// ended before Commit or destruction (a killed program): the regular files of one link beside
// the file `target` names (symbolic links resolved as Open does) named as Open names them
// (".<name>.XXXXXX"), that no replacing write holds marked. A name that is a link, a folder or
// any other file is left alone, and so is one that cannot be opened to look (another user's).
// Answers how many went. The caller makes sure that no replacing write of `target` is starting
// meanwhile (by holding the file's owner lock, say).
int RemoveLeftTemporaries(const std::string& target);

}  // namespace fs
