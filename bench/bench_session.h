// What the rating benchmarks share: a folder of the run's own and sessions made as the
// program makes them, over one column-settings collection.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "session/session.h"

namespace bench {

// A folder "/tmp/tessaron-<name>-<pid>", made at once and removed at exit.
class RunFolder {
 public:
  explicit RunFolder(const std::string& name)
      : path_("/tmp/tessaron-" + name + "-" + std::to_string(::getpid())) {
    std::filesystem::create_directories(path_);
  }
  ~RunFolder() { std::filesystem::remove_all(path_); }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A new session with the benchmarks' one column-settings collection.
inline std::unique_ptr<tessaron::CSession> NewSession() {
  static const ComPtr<ICollection> columns =
      base_calls::Create<ICollection>(base::kClsidCollection);
  auto session = std::make_unique<tessaron::CSession>(nullptr, nullptr);
  session->SetColumnSettings(columns.get());
  return session;
}

}  // namespace bench
