// IStorage and IStream over the in-memory tree, the memory storages and the class-id helpers.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "com/object.h"
#include "element_name.h"
#include "storage_tree.h"

namespace storage {
namespace {

// Only the low two bits carry access. STGM_READ (0), and the unassigned value 3, count as
// read-only.
bool WantsWrite(DWORD mode) {
  const DWORD access = mode & 0x3;
  return access == STGM_WRITE || access == STGM_READWRITE;
}

// Each stream object keeps its own position, pos_, over a node it shares with the tree and with
// any other object opened on it. Every successful write or size change sets the tree's shared
// dirty flag, which tells the root to save.
class StreamObject : public ComObject<StreamObject, IStream, IStreamReserve, IStreamShare> {
 public:
  StreamObject(std::shared_ptr<Node> node, std::shared_ptr<TreeState> state, bool writable)
      : node_(std::move(node)), state_(std::move(state)), writable_(writable) {}

  HRESULT Read(void* buffer, std::size_t size, std::size_t* read) override {
    if (read) *read = 0;
    // A zero-byte read succeeds even with a null buffer.
    if (size == 0) return S_OK;
    if (!buffer) return STG_E_INVALIDPOINTER;
    std::size_t n = 0;
    // On a read fault pos_ stays where it was. At or past the end, n is 0 and the read returns
    // S_FALSE.
    if (!node_->content.Read(pos_, buffer, size, &n)) return STG_E_READFAULT;
    pos_ += n;
    if (read) *read = n;
    return n < size ? S_FALSE : S_OK;
  }

  HRESULT Write(const void* bytes, std::size_t size, std::size_t* written) override {
    if (written) *written = 0;
    if (!writable_) return STG_E_ACCESSDENIED;
    if (size == 0) return S_OK;
    if (!bytes) return STG_E_INVALIDPOINTER;
    // For pieced contents, a write at the end appends a copy without merging the pieces. Any other
    // write goes through Hold, which flattens pieces or file bytes into one buffer.
    if (node_->content.in_pieces() && pos_ == node_->content.size()) {
      if (!node_->content.AppendCopy(bytes, size)) return E_OUTOFMEMORY;
      return Wrote(size, written);
    }
    HRESULT hr = S_OK;
    StreamBytes* data = node_->content.Hold(&hr);
    if (!data) return hr;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // Room for the whole write first, so that a stream that cannot grow stays as it was.
    if (pos_ > data->max_size() || size > data->max_size() - pos_ || !Grow(*data, pos_ + size))
      return E_OUTOFMEMORY;
    // Example: size 10, pos 15, writing 3 bytes: bytes 10 to 14 become zeros, and the size becomes
    // 18.
    if (pos_ > data->size()) data->resize(pos_, 0);  // a gap written past the end reads as zeros
    if (pos_ + size > data->size()) data->resize(pos_ + size);  // left as it comes: filled next
    std::memcpy(data->data() + pos_, p, size);
    return Wrote(size, written);
  }

  // Appends only at the end, without copying. The bytes stay in the caller's memory, held by
  // `keeper`, and the contents turn into pieces if they were not already.
  HRESULT WriteShared(const void* bytes, std::size_t size, IUnknown* keeper) override {
    if (!writable_) return STG_E_ACCESSDENIED;
    if (pos_ != node_->content.size()) return STG_E_INVALIDFUNCTION;
    if (size == 0) return S_OK;
    if (!bytes) return STG_E_INVALIDPOINTER;
    HRESULT hr = S_OK;
    if (!node_->content.AppendShared(bytes, size, ComPtr<IUnknown>(keeper), &hr)) return hr;
    return Wrote(size, nullptr);
  }

  HRESULT Seek(std::int64_t offset, STREAM_SEEK origin, std::uint64_t* position) override {
    std::int64_t base;
    switch (origin) {
      case STREAM_SEEK_SET:
        base = 0;
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<std::int64_t>(pos_);
        break;
      case STREAM_SEEK_END:
        base = static_cast<std::int64_t>(node_->content.size());
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    // Rejects a result below zero or past INT64_MAX. Seeking past the end is allowed; a later
    // write zero-fills the gap.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
      return STG_E_INVALIDFUNCTION;
    pos_ = static_cast<std::size_t>(base + offset);
    if (position) *position = pos_;
    return S_OK;
  }

  // Growth is zero-filled and shrinking truncates. pos_ is left untouched, so it may end up past
  // the new end.
  HRESULT SetSize(std::uint64_t size) override {
    if (!writable_) return STG_E_ACCESSDENIED;
    HRESULT hr = S_OK;
    StreamBytes* data = node_->content.Hold(&hr);
    if (!data) return hr;
    if (size > data->max_size() || !Grow(*data, static_cast<std::size_t>(size)))
      return E_OUTOFMEMORY;
    data->resize(size, 0);
    state_->dirty = true;
    return S_OK;
  }

  HRESULT Stat(STATSTG* out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = STATSTG{node_->name, STGTY_STREAM, node_->content.size(), CLSID{}};
    return S_OK;
  }

  // Grows exactly, with no doubling, so the room matches the announced size; the size and contents
  // stay as they were.
  HRESULT Reserve(std::uint64_t bytes) override {
    if (!writable_) return STG_E_ACCESSDENIED;
    if (node_->content.in_pieces()) return S_OK;  // appending takes no room of the stream's
    HRESULT hr = S_OK;
    StreamBytes* data = node_->content.Hold(&hr);
    if (!data) return hr;
    if (bytes > data->max_size() || !Grow(*data, static_cast<std::size_t>(bytes), true))
      return E_OUTOFMEMORY;
    return S_OK;
  }

 private:
  // Common tail of every successful write: it advances the position and marks the tree dirty.
  HRESULT Wrote(std::size_t size, std::size_t* written) {
    pos_ += size;
    state_->dirty = true;
    if (written) *written = size;
    return S_OK;
  }

  // Makes room for `bytes`, growing geometrically as the vector itself would unless `exact`;
  // false when the memory cannot be had.
  static bool Grow(StreamBytes& data, std::size_t bytes, bool exact = false) {
    // Example: capacity 100, 150 needed: this reserves max(150, 200) = 200, or exactly 150 when
    // `exact`. Doubling is skipped when it could pass max_size.
    if (bytes <= data.capacity()) return true;
    try {
      const std::size_t doubled =
          !exact && data.capacity() < data.max_size() / 2 ? 2 * data.capacity() : 0;
      ReserveBytes(data, std::max(bytes, doubled));
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
  }

  std::shared_ptr<Node> node_;
  std::shared_ptr<TreeState> state_;
  bool writable_;
  std::size_t pos_ = 0;
};

// Each storage object wraps one node. All objects of one tree share TreeState, and only the root
// object made for a file holds the RootFile that Commit saves through.
class StorageObject : public ComObject<StorageObject, IStorage> {
 public:
  StorageObject(std::shared_ptr<Node> node, std::shared_ptr<TreeState> state, StorageAccess access,
                std::unique_ptr<RootFile> file)
      : node_(std::move(node)), state_(std::move(state)), access_(access), file_(std::move(file)) {}

  // A root released with uncommitted changes in direct mode keeps them, as a file written
  // in place would; a failure here cannot be reported and leaves the previous file.
  ~StorageObject() override {
    // Read-only and transacted roots drop unsaved changes when released.
    if (file_ && access_.writable && !access_.transacted && state_->dirty) Commit(0);
  }

  // CreateElement inserts the node before the stream object is made. The new stream's writability
  // comes from `mode`, while the storage's own access decides whether creating is allowed at all.
  HRESULT CreateStream(const std::string& name, DWORD mode, IStream** out) override {
    std::shared_ptr<Node> node;
    const HRESULT hr = CreateElement(name, mode, STGTY_STREAM, out, &node);
    if (hr != S_OK) return hr;
    *out = MakeStream(node, state_, WantsWrite(mode)).detach();
    return S_OK;
  }

  HRESULT OpenStream(const std::string& name, DWORD mode, IStream** out) override {
    std::shared_ptr<Node> node;
    const HRESULT hr = OpenElement(name, mode, STGTY_STREAM, out, &node);
    if (hr != S_OK) return hr;
    *out = MakeStream(node, state_, WantsWrite(mode)).detach();
    return S_OK;
  }

  HRESULT CreateStorage(const std::string& name, DWORD mode, IStorage** out) override {
    std::shared_ptr<Node> node;
    const HRESULT hr = CreateElement(name, mode, STGTY_STORAGE, out, &node);
    if (hr != S_OK) return hr;
    *out = MakeStorage(node, state_, {WantsWrite(mode), false}).detach();
    return S_OK;
  }

  HRESULT OpenStorage(const std::string& name, DWORD mode, IStorage** out) override {
    std::shared_ptr<Node> node;
    const HRESULT hr = OpenElement(name, mode, STGTY_STORAGE, out, &node);
    if (hr != S_OK) return hr;
    *out = MakeStorage(node, state_, {WantsWrite(mode), false}).detach();
    return S_OK;
  }

  HRESULT EnumElements(std::vector<STATSTG>* out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    out->clear();
    out->reserve(node_->children.size());
    for (const auto& c : node_->children)
      out->push_back(STATSTG{c->name, c->type, c->content.size(), c->clsid});
    return S_OK;
  }

  HRESULT DestroyElement(const std::string& name) override {
    if (!access_.writable) return STG_E_ACCESSDENIED;
    // When names compare equal, only the first one found is removed.
    if (!RemoveChild(*node_, name)) return STG_E_FILENOTFOUND;
    state_->dirty = true;
    return S_OK;
  }

  // A storage without a file returns S_OK without checking access. dirty is cleared only when Save
  // succeeds, so a direct root whose save failed tries again when it is released.
  HRESULT Commit(DWORD) override {
    if (!file_) return S_OK;
    if (!access_.writable) return STG_E_ACCESSDENIED;
    const HRESULT hr = file_->Save(*node_);
    if (hr == S_OK) state_->dirty = false;
    return hr;
  }

  HRESULT SetClass(const CLSID& clsid) override {
    if (!access_.writable) return STG_E_ACCESSDENIED;
    node_->clsid = clsid;
    state_->dirty = true;
    return S_OK;
  }

  HRESULT Stat(STATSTG* out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = STATSTG{file_ ? file_->path() : node_->name, STGTY_STORAGE, 0, node_->clsid};
    return S_OK;
  }

 private:
  template <class I>
  HRESULT CreateElement(const std::string& name, DWORD mode, STGTY type, I** out,
                        std::shared_ptr<Node>* node) {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    // The name is checked before access, so a bad name gives STG_E_INVALIDNAME even on a read-only
    // storage.
    if (!IsValidElementName(name)) return STG_E_INVALIDNAME;
    if (!access_.writable) return STG_E_ACCESSDENIED;
    // With STGM_CREATE, an existing element of either type and any case is removed along with its
    // subtree. Objects still open on the old node keep it alive through their shared_ptr, but it
    // is no longer in the tree.
    if (FindChild(*node_, name)) {
      if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
      RemoveChild(*node_, name);
    }
    *node = std::make_shared<Node>();
    (*node)->name = name;
    (*node)->type = type;
    InsertChild(*node_, *node);
    state_->dirty = true;
    return S_OK;
  }

  template <class I>
  HRESULT OpenElement(const std::string& name, DWORD mode, STGTY type, I** out,
                      std::shared_ptr<Node>* node) {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    *node = FindChild(*node_, name);
    // A name that exists with the other type is reported as not found.
    if (!*node || (*node)->type != type) return STG_E_FILENOTFOUND;
    // Opening for reading is allowed on a read-only storage; opening for writing needs a writable
    // one.
    if (WantsWrite(mode) && !access_.writable) return STG_E_ACCESSDENIED;
    return S_OK;
  }

  std::shared_ptr<Node> node_;
  std::shared_ptr<TreeState> state_;
  StorageAccess access_;
  std::unique_ptr<RootFile> file_;
};

}  // namespace

ComPtr<IStorage> MakeStorage(std::shared_ptr<Node> node, std::shared_ptr<TreeState> state,
                             StorageAccess access, std::unique_ptr<RootFile> file) {
  return StorageObject::Create<IStorage>(std::move(node), std::move(state), access,
                                         std::move(file));
}

ComPtr<IStream> MakeStream(std::shared_ptr<Node> node, std::shared_ptr<TreeState> state,
                           bool writable) {
  return StreamObject::Create<IStream>(std::move(node), std::move(state), writable);
}

}  // namespace storage

// Has no RootFile, so Commit returns S_OK; the tree gets a fresh TreeState of its own.
HRESULT CreateMemoryStorage(IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  auto root = std::make_shared<storage::Node>();
  *out = storage::MakeStorage(root, std::make_shared<storage::TreeState>(), {true, false}).detach();
  return S_OK;
}

HRESULT CreateMemoryStream(IStream** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  // A lone stream node outside any storage, with its own TreeState; it is writable.
  auto node = std::make_shared<storage::Node>();
  node->type = STGTY_STREAM;
  *out = storage::MakeStream(node, std::make_shared<storage::TreeState>(), true).detach();
  return S_OK;
}

HRESULT WriteClassStg(IStorage* stg, const CLSID& clsid) {
  if (!stg) return STG_E_INVALIDPOINTER;
  return stg->SetClass(clsid);
}

HRESULT ReadClassStg(IStorage* stg, CLSID* clsid) {
  if (!stg || !clsid) return STG_E_INVALIDPOINTER;
  STATSTG st;
  const HRESULT hr = stg->Stat(&st);
  // The class id comes from Stat, so it works on any IStorage, not only this tree's.
  if (FAILED(hr)) return hr;
  *clsid = st.clsid;
  return S_OK;
}

HRESULT WriteClassStm(IStream* stm, const CLSID& clsid) {
  if (!stm) return STG_E_INVALIDPOINTER;
  // The 16 bytes go at the stream's current position, not necessarily at its start.
  const auto bytes = GuidToBytes(clsid);
  std::size_t written = 0;
  const HRESULT hr = stm->Write(bytes.data(), bytes.size(), &written);
  if (FAILED(hr)) return hr;
  // A write that reports fewer bytes than asked counts as a write fault.
  return written == bytes.size() ? S_OK : STG_E_WRITEFAULT;
}

HRESULT ReadClassStm(IStream* stm, CLSID* clsid) {
  if (!stm || !clsid) return STG_E_INVALIDPOINTER;
  std::uint8_t bytes[16];
  std::size_t read = 0;
  const HRESULT hr = stm->Read(bytes, sizeof bytes, &read);
  if (FAILED(hr)) return hr;
  // A short read, including one from an empty stream, gives STG_E_READFAULT.
  if (read != sizeof bytes) return STG_E_READFAULT;
  *clsid = GuidFromBytes(bytes);
  return S_OK;
}

namespace {

// The source is opened read-only with exclusive sharing; the copy is created writable, replacing
// any element of that name.
constexpr DWORD kCopyRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCopyCreate = STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE;

// Copies st.size bytes from the source's current position. The chunk is at most 1 MiB and never
// larger than the stream, so a small stream allocates only its own size.
HRESULT CopyStream(IStream* from, IStream* to) {
  STATSTG st;
  HRESULT hr = from->Stat(&st);
  if (FAILED(hr)) return hr;
  std::vector<std::uint8_t> chunk(
      static_cast<std::size_t>(std::min<std::uint64_t>(st.size, 1 << 20)));
  for (std::uint64_t left = st.size; left > 0;) {
    std::size_t read = 0;
    hr = from->Read(chunk.data(),
                    static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size())), &read);
    if (FAILED(hr)) return hr;
    // A zero-byte read before `left` is spent means the stream is shorter than Stat said; without
    // this check the loop would never end.
    if (read == 0) return STG_E_READFAULT;
    hr = to->Write(chunk.data(), read, nullptr);
    if (FAILED(hr)) return hr;
    left -= read;
  }
  return S_OK;
}

}  // namespace

HRESULT CopyElement(IStorage* from, const std::string& name, IStorage* to) {
  if (!from || !to) return STG_E_INVALIDPOINTER;
  ComPtr<IStream> stream;
  // A stream is tried first. Any failure to open one, a wrong type included, falls through to a
  // storage of that name, and that open's error is returned (STG_E_FILENOTFOUND when neither
  // exists).
  if (from->OpenStream(name, kCopyRead, stream.put()) == S_OK) {
    ComPtr<IStream> copy;
    const HRESULT hr = to->CreateStream(name, kCopyCreate, copy.put());
    return FAILED(hr) ? hr : CopyStream(stream.get(), copy.get());
  }
  ComPtr<IStorage> storage;
  HRESULT hr = from->OpenStorage(name, kCopyRead, storage.put());
  if (FAILED(hr)) return hr;
  STATSTG st;
  std::vector<STATSTG> children;
  ComPtr<IStorage> copy;
  // The class id is set before the children are copied. When a step fails partway, whatever was
  // already copied stays in `to`.
  if (FAILED(hr = storage->Stat(&st)) || FAILED(hr = storage->EnumElements(&children)) ||
      FAILED(hr = to->CreateStorage(name, kCopyCreate, copy.put())) ||
      FAILED(hr = copy->SetClass(st.clsid))) {
    return hr;
  }
  for (const STATSTG& child : children) {
    // Recurses once per nesting level, and the first failing child ends the whole copy.
    if (FAILED(hr = CopyElement(storage.get(), child.name, copy.get()))) return hr;
  }
  return S_OK;
}
