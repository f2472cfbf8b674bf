// The registry file. Its text form, one item a line:
//
//   ; Kestrin registry          comment lines start with ';'; blank lines are ignored
//   [CLSID\{...}]               a key, by its full path; its parents exist implicitly
//   @="Test object"             the key's default value
//   "ThreadingModel"="Apartment" a named value
//
// Names and values are quoted with the escapes \\ \" \n \r \t and \xHH (any other control
// character); key parts hold no control character and no '\'. Anything else on a line, a
// value before the first key, or a key or value given twice makes the file damaged
// (REGDB_E_READREGDB); so does a file beyond the size, depth or length limits.
#include "com/registry.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "registry_tree.h"
#include "text/ascii.h"

namespace registry {
namespace detail {
namespace {

constexpr std::size_t kMaxFileSize = 64u << 20;  // bytes
constexpr std::size_t kMaxDepth = 64;            // parts of a key path
constexpr std::size_t kMaxPart = 1024;           // bytes of one key part

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

Node* Node::Child(std::string_view n) {
  const auto it = index.find(text::ToLowerAscii(n));
  return it == index.end() ? nullptr : &children[it->second];
}

const Node* Node::Child(std::string_view n) const {
  const auto it = index.find(text::ToLowerAscii(n));
  return it == index.end() ? nullptr : &children[it->second];
}

Node& Node::AddChild(std::string_view n) {
  auto [it, fresh] = index.try_emplace(text::ToLowerAscii(n), children.size());
  if (fresh) {
    children.emplace_back();
    children.back().name = std::string(n);
  }
  return children[it->second];
}

bool Node::RemoveChild(std::string_view n) {
  const auto it = index.find(text::ToLowerAscii(n));
  if (it == index.end()) return false;
  const std::size_t pos = it->second;
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(pos));
  index.erase(it);
  for (auto& [key, i] : index)
    if (i > pos) --i;
  return true;
}

const std::string* Node::Value(std::string_view n) const {
  for (const auto& [k, v] : values)
    if (text::EqualsIgnoreCase(k, n)) return &v;
  return nullptr;
}

void Node::SetValue(std::string_view n, std::string_view v) {
  for (auto& [k, old] : values) {
    if (text::EqualsIgnoreCase(k, n)) {
      old = std::string(v);
      return;
    }
  }
  values.emplace_back(std::string(n), std::string(v));
}

bool SplitKey(std::string_view key, std::vector<std::string_view>* parts) {
  parts->clear();
  if (key.empty()) return true;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = key.find('\\', start);
    const std::string_view part =
        key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part.size() > kMaxPart) return false;
    for (char c : part)
      if (IsControl(static_cast<unsigned char>(c))) return false;
    parts->push_back(part);
    if (parts->size() > kMaxDepth) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

const Node* Find(const Node& root, std::string_view key) {
  std::vector<std::string_view> parts;
  if (!SplitKey(key, &parts)) return nullptr;
  const Node* n = &root;
  for (auto p : parts) {
    n = n->Child(p);
    if (!n) return nullptr;
  }
  return n;
}

Node* Create(Node& root, std::string_view key) {
  std::vector<std::string_view> parts;
  if (!SplitKey(key, &parts) || parts.empty()) return nullptr;
  Node* n = &root;
  for (auto p : parts) n = &n->AddChild(p);
  return n;
}

bool Remove(Node& root, std::string_view key) {
  std::vector<std::string_view> parts;
  if (!SplitKey(key, &parts) || parts.empty()) return false;
  Node* n = &root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    n = n->Child(parts[i]);
    if (!n) return false;
  }
  return n->RemoveChild(parts.back());
}

// ---- Text form ----

namespace {

void Quote(std::string_view s, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out->push_back('"');
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        *out += "\\\\";
        break;
      case '"':
        *out += "\\\"";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\t':
        *out += "\\t";
        break;
      default:
        if (IsControl(u)) {
          *out += "\\x";
          out->push_back(kHex[u >> 4]);
          out->push_back(kHex[u & 0xF]);
        } else {
          out->push_back(c);
        }
    }
  }
  out->push_back('"');
}

void SerializeNode(const Node& n, const std::string& path, std::string* out) {
  if (!path.empty()) {
    *out += '[';
    *out += path;
    *out += "]\n";
    for (const auto& [name, value] : n.values) {
      if (name.empty()) {
        *out += '@';
      } else {
        Quote(name, out);
      }
      *out += '=';
      Quote(value, out);
      *out += '\n';
    }
  }
  for (const Node& c : n.children)
    SerializeNode(c, path.empty() ? c.name : path + '\\' + c.name, out);
}

// Reads a quoted string at s[*i]; false when malformed.
bool Unquote(std::string_view s, std::size_t* i, std::string* out) {
  out->clear();
  if (*i >= s.size() || s[*i] != '"') return false;
  for (std::size_t j = *i + 1; j < s.size(); ++j) {
    const char c = s[j];
    if (c == '"') {
      *i = j + 1;
      return true;
    }
    if (IsControl(static_cast<unsigned char>(c))) return false;
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (++j >= s.size()) return false;
    switch (s[j]) {
      case '\\':
        out->push_back('\\');
        break;
      case '"':
        out->push_back('"');
        break;
      case 'n':
        out->push_back('\n');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 'x': {
        if (j + 2 >= s.size()) return false;
        int v = 0;
        for (int k = 1; k <= 2; ++k) {
          const char h = s[j + k];
          const int d = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                               : -1;
          if (d < 0) return false;
          v = v * 16 + d;
        }
        out->push_back(static_cast<char>(v));
        j += 2;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

std::string Serialize(const Node& root) {
  std::string out = "; Kestrin registry\n";
  SerializeNode(root, {}, &out);
  return out;
}

bool Parse(std::string_view text, Node* root) {
  *root = Node{};
  if (text.size() > kMaxFileSize) return false;
  Node* current = nullptr;                        // valid until the next key line
  std::unordered_set<std::string> explicit_keys;  // lower-case paths given by a key line
  std::vector<std::string_view> parts;
  std::string name, value;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.size() < 3 || line.back() != ']') return false;
      const std::string_view key = line.substr(1, line.size() - 2);
      if (!SplitKey(key, &parts) || parts.empty()) return false;
      Node* n = root;
      for (auto p : parts) n = &n->AddChild(p);
      current = n;
      // A key given twice is damage (a merge of two files, a bad hand edit).
      if (!explicit_keys.insert(text::ToLowerAscii(key)).second) return false;
      continue;
    }
    if (!current) return false;  // values before any key
    std::size_t i = 0;
    if (line.front() == '@') {
      name.clear();
      i = 1;
    } else if (!Unquote(line, &i, &name) || name.empty()) {
      return false;
    }
    if (i >= line.size() || line[i] != '=') return false;
    ++i;
    if (!Unquote(line, &i, &value) || i != line.size()) return false;
    if (current->Value(name)) return false;  // a value given twice
    current->values.emplace_back(name, value);
  }
  return true;
}

// ---- The file ----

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

struct Cache {
  std::string path;
  FileId id;
  bool valid = false;
  HRESULT status = S_OK;  // REGDB_E_READREGDB for a damaged file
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

// Reads the whole file behind `fd`, up to the size limit.
bool ReadAll(int fd, std::string* out) {
  out->clear();
  char buf[65536];
  while (true) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out->append(buf, static_cast<std::size_t>(n));
    if (out->size() > kMaxFileSize) return false;
  }
}

HRESULT Load(const std::string& path, std::shared_ptr<const Node>* out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      *out = EmptyTree();
      return S_OK;
    }
    return REGDB_E_READREGDB;
  }
  Cache& c = TheCache();
  if (c.valid && c.path == path && c.id == IdOf(st)) {
    *out = c.tree;
    return c.status;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      *out = EmptyTree();
      return S_OK;
    }
    return REGDB_E_READREGDB;
  }
  struct stat fst;
  std::string contents;
  const bool read_ok = fstat(fd, &fst) == 0 && S_ISREG(fst.st_mode) &&
                       static_cast<std::size_t>(fst.st_size) <= kMaxFileSize &&
                       ReadAll(fd, &contents);
  close(fd);
  if (!read_ok) return REGDB_E_READREGDB;
  auto tree = std::make_shared<Node>();
  const HRESULT status = Parse(contents, tree.get()) ? S_OK : REGDB_E_READREGDB;
  std::shared_ptr<const Node> result =
      status == S_OK ? std::shared_ptr<const Node>(std::move(tree)) : EmptyTree();
  c.path = path;
  c.id = IdOf(fst);
  c.valid = true;
  c.status = status;
  c.tree = result;
  *out = result;
  return status;
}

class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes `tree` to a temporary file beside `path` and renames it over `path`.
HRESULT Replace(const std::string& path, const std::shared_ptr<const Node>& tree) {
  const std::string contents = Serialize(*tree);
  if (contents.size() > kMaxFileSize) return REGDB_E_WRITEREGDB;
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return REGDB_E_WRITEREGDB;
  bool ok = fchmod(fd, 0644) == 0 && WriteAll(fd, contents) && fsync(fd) == 0;
  struct stat st;
  ok = ok && fstat(fd, &st) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return REGDB_E_WRITEREGDB;
  }
  Cache& c = TheCache();
  c.path = path;
  c.id = IdOf(st);  // rename keeps the inode, size and times of the temporary file
  c.valid = true;
  c.status = S_OK;
  c.tree = tree;
  return S_OK;
}

std::string HomeFolder() {
  if (const char* h = getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

}  // namespace

HRESULT Snapshot(std::shared_ptr<const Node>* out) { return Load(RegistryPath(), out); }

HRESULT Edit(const std::function<HRESULT(Node& root)>& edit) {
  namespace fs = std::filesystem;
  const std::string path = RegistryPath();
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) return REGDB_E_WRITEREGDB;
  FileLock lock(path + ".lock");
  if (!lock.locked()) return REGDB_E_WRITEREGDB;
  std::shared_ptr<const Node> current;
  HRESULT hr = Load(path, &current);
  if (FAILED(hr)) return hr;  // a damaged file is not overwritten
  auto edited = std::make_shared<Node>(*current);
  hr = edit(*edited);
  if (hr != S_OK) return hr;
  return Replace(path, edited);
}

}  // namespace detail

std::string RegistryPath() {
  if (const char* p = getenv("KESTRIN_REGISTRY"); p && *p) return p;
  std::string config;
  if (const char* x = getenv("XDG_CONFIG_HOME"); x && *x == '/') {
    config = x;
  } else {
    config = detail::HomeFolder() + "/.config";
  }
  return config + "/Kestrin/registry";
}

HRESULT GetValue(std::string_view key, std::string_view name, std::string* out) {
  if (!out) return E_POINTER;
  out->clear();
  std::vector<std::string_view> parts;
  if (!detail::SplitKey(key, &parts)) return E_INVALIDARG;
  std::shared_ptr<const detail::Node> tree;
  const HRESULT hr = detail::Snapshot(&tree);
  if (FAILED(hr)) return hr;
  const detail::Node* n = detail::Find(*tree, key);
  const std::string* v = n ? n->Value(name) : nullptr;
  if (!v) return S_FALSE;
  *out = *v;
  return S_OK;
}

HRESULT SetValue(std::string_view key, std::string_view name, std::string_view value) {
  std::vector<std::string_view> parts;
  if (!detail::SplitKey(key, &parts) || parts.empty()) return E_INVALIDARG;
  const HRESULT hr = detail::Edit([&](detail::Node& root) -> HRESULT {
    if (const detail::Node* existing = detail::Find(root, key)) {
      if (const std::string* old = existing->Value(name); old && *old == value) return S_FALSE;
    }
    detail::Node* n = detail::Create(root, key);
    if (!n) return E_INVALIDARG;
    n->SetValue(name, value);
    return S_OK;
  });
  return hr == S_FALSE ? S_OK : hr;
}

HRESULT DeleteTree(std::string_view key) {
  std::vector<std::string_view> parts;
  if (!detail::SplitKey(key, &parts) || parts.empty()) return E_INVALIDARG;
  // Nothing to do (and nothing to lock) when the key is not there.
  std::shared_ptr<const detail::Node> tree;
  HRESULT hr = detail::Snapshot(&tree);
  if (FAILED(hr)) return hr;
  if (!detail::Find(*tree, key)) return S_FALSE;
  return detail::Edit(
      [&](detail::Node& root) -> HRESULT { return detail::Remove(root, key) ? S_OK : S_FALSE; });
}

HRESULT SubKeys(std::string_view key, std::vector<std::string>* out) {
  if (!out) return E_POINTER;
  out->clear();
  std::vector<std::string_view> parts;
  if (!detail::SplitKey(key, &parts)) return E_INVALIDARG;
  std::shared_ptr<const detail::Node> tree;
  const HRESULT hr = detail::Snapshot(&tree);
  if (FAILED(hr)) return hr;
  const detail::Node* n = detail::Find(*tree, key);
  if (!n) return S_FALSE;
  for (const auto& c : n->children) out->push_back(c.name);
  return S_OK;
}

}  // namespace registry
