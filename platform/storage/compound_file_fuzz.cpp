// Reads arbitrary bytes as a compound file: must answer an error or a tree, never crash,
// hang or allocate beyond a small multiple of the input. A tree that is read is written
// again and must read back the same: the writer takes whatever the reader gives it.
#include "compound_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One line per element (path, type, class, contents), sorted; false when a stream cannot be
// read whole.
bool Dump(const storage::Node& node, const std::string& path, std::vector<std::string>* out) {
  for (const auto& c : node.children) {
    std::string line = path + "/" + c->name + (c->type == STGTY_STORAGE ? "|d|" : "|s|");
    if (c->type == STGTY_STORAGE) {
      line += GuidToString(c->clsid);
      if (!Dump(*c, path + "/" + c->name, out)) return false;
    } else {
      std::string bytes(c->content.size(), '\0');
      std::size_t copied = 0;
      if (!c->content.Read(0, bytes.data(), bytes.size(), &copied) || copied != bytes.size())
        return false;
      line += bytes;
    }
    out->push_back(std::move(line));
  }
  return true;
}

std::vector<std::string> Dump(const storage::Node& root) {
  std::vector<std::string> lines{GuidToString(root.clsid)};
  if (!Dump(root, "", &lines)) __builtin_trap();
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

// libgsf keeps a few bytes of some damaged directories unreleased; leaks of our own code
// still count.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgsf-1.so\nleak:libglib-2.0.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<storage::Node> root;
  if (storage::ReadCompoundFile(storage::MemoryBytes(data, size), &root) != S_OK) return 0;
  const auto lines = Dump(*root);
  std::size_t bytes = 0;
  for (const auto& l : lines) bytes += l.size();
  if (bytes > 2 * size + 4096) __builtin_trap();

  std::FILE* file = std::tmpfile();
  if (!file) return 0;
  if (storage::WriteCompoundFile(*root, file) != S_OK) __builtin_trap();
  std::fflush(file);
  std::shared_ptr<storage::ByteSource> written;
  std::shared_ptr<storage::Node> back;
  if (storage::OpenFileBytes(fileno(file), &written) != S_OK ||
      storage::ReadCompoundFile(written, &back) != S_OK || Dump(*back) != lines) {
    __builtin_trap();
  }
  std::fclose(file);
  return 0;
}
