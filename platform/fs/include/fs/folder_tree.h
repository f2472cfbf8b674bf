// Folder operations for a tree of folders the user edits (whether one exists: file_status.h):
// creation, listing, a rename that never replaces what is there, and the removal of a whole
// tree that never follows a symbolic link. POSIX calls only: no shell, no pattern, no fixed-size
// buffer.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace fs {

// Where a folder lives on disk: two paths name one folder when these are equal.
struct FolderId {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

// A folder directly inside another: its name, its identity (links followed), and whether the
// entry is a symbolic link to it.
struct Subfolder {
  std::string name;
  FolderId id;
  bool link = false;
};

// What a folder holds directly, links not followed: the names of its folders and of its
// regular files, each in the order of ListSubfolders. Links, and entries that are neither, are
// in neither list.
struct FolderEntries {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};

// The identity of the folder `path` names (links followed); nullopt when it names none.
std::optional<FolderId> FolderIdOf(const std::string& path);

// Creates the folder `path` (mode 0777 & ~umask); false when anything is there already or
// it cannot be made.
bool MakeFolder(const std::string& path);

// The folders directly inside `folder`, symbolic links to folders included and "." and
// ".." left out, ordered by name with ASCII case ignored (then byte by byte); empty when
// the folder cannot be read. One read of the folder and one status call per candidate (two
// where the read does not give the entry's type).
std::vector<Subfolder> ListSubfolders(const std::string& folder);

// The entries directly inside `folder` (a link there is followed); empty when it cannot be
// read. One read of the folder, and a status call only for an entry whose type the read does
// not give.
FolderEntries ListEntries(const std::string& folder);

// Gives `from` the name `to`, failing (false, errno set, nothing changed) when `to` exists
// in any form, an empty folder included. Where the file system cannot rename without
// replacing, a folder is moved by first making `to` as an empty folder, which fails when
// anything is there, and then renaming over it; anything else is then refused (EINVAL).
bool RenameNoReplace(const std::string& from, const std::string& to);

// Removes `path` with everything below it. A symbolic link, at the top or anywhere below,
// is removed as a link and never followed. Goes on past an entry it cannot remove and then
// answers false, leaving what it could not remove; true when nothing is left at `path`.
bool DeleteTree(const std::string& path);

}  // namespace fs
