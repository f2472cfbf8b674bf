// Writing a file so that readers never see it half-written: the bytes go to a new file
// beside the target, which replaces the target only once everything was written.
#pragma once

#include <string>
#include <string_view>

namespace tessaronlib {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~ReplacingFile();

  // Creates the temporary file in the target's folder. False when it cannot be created, or
  // when the target exists and is not a regular file that may be written.
  bool Create(const std::string& target);
  // Appends bytes. False on any write failure (the file is then abandoned).
  bool Write(std::string_view bytes);
  // Flushes and closes the file and renames it over the target. False on failure, with the
  // target as it was.
  bool Commit();

 private:
  void Abandon();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
};

enum class ReadResult { kRead, kCannotOpen, kCannotRead };

// Reads a whole regular file into `bytes`.
ReadResult ReadWholeFile(const std::string& path, std::string* bytes);

}  // namespace tessaronlib
