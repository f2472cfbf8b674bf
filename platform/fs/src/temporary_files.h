// The temporary files that the fs layer makes beside a file before they take its place (a
// replacing write's new file, a new owner lock file): how they are named, made and marked
// while their maker runs, so that one a killed maker left can be told from one in use.
#pragma once

#include <string>
#include <string_view>

namespace fs::detail {

// The mkostemp template of a temporary file beside `target`: ".<name>.XXXXXX", or the shorter
// ".replacing-XXXXXX" (which names no one target) where the name is too long for that.
std::string TemporaryTemplate(const std::string& target);

// Makes a new temporary file beside `target`, empty, mode 0600, open for reading and writing
// (close on exec), and marks it as in use: an exclusive flock on its open file description,
// held until every descriptor of it is closed or the maker lets it go (LOCK_UN). Its path
// goes to *path. -1 with errno when no file can be made.
int MakeTemporary(const std::string& target, std::string* path);

// Whether `entry` (a name in the folder of a file called `name`) is one MakeTemporary gives a
// temporary file of that file: "." + name + "." and six letters or digits.
bool IsTemporaryOf(std::string_view entry, std::string_view name);

}  // namespace fs::detail
