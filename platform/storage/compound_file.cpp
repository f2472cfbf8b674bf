#include "compound_file.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "element_name.h"
#include "gsf_calls.h"

namespace storage {
namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kEntryBytes = 128;
// The directory holds the root and every element.
constexpr std::uint64_t kMaxDirectoryBytes = (kMaxElements + 1) * kEntryBytes;
// Streams under 4096 bytes live in the mini stream, in 64-byte sectors indexed by 4 bytes each.
constexpr std::uint64_t kMaxMiniTableBytes = kMaxElements * (4096 / 64) * 4;
// Reads under this size are served from a window of the file read ahead.
constexpr std::size_t kWindowBytes = 64 * 1024;
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

// libgsf set up once; its complaints about damaged files stay quiet, since the caller gets
// an error code for them.
void InitGsf() {
  static const bool done = [] {
    gsf_init();
    for (const char* domain : {"libgsf:msole", "libgsf"})
      g_log_set_handler(
          domain,
          static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL |
                                      G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
          [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    return true;
  }();
  (void)done;
}

// Owns one GObject reference.
template <class T>
struct GRef {
  T* p = nullptr;
  explicit GRef(T* q) : p(q) {}
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  ~GRef() {
    if (p) g_object_unref(p);
  }
  T* release() { return std::exchange(p, nullptr); }
};

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

unsigned Le16(const std::uint8_t* p) { return p[0] | (unsigned{p[1]} << 8); }

// What the header, the allocation table and the directory's chain say about a file, checked
// before libgsf reads it: libgsf sizes tables from the header's counts (some on the stack)
// and walks the directory recursively, one level per entry.
class Layout {
 public:
  explicit Layout(ByteSource& bytes) : bytes_(bytes) {}

  HRESULT Check() {
    const std::uint64_t size = bytes_.size();
    if (size < kHeaderSize || !bytes_.ReadAt(0, header_, kHeaderSize) ||
        std::memcmp(header_, kSignature, sizeof kSignature) != 0) {
      return STG_E_INVALIDHEADER;
    }
    if (size > kMaxFileBytes) return STG_E_DOCFILETOOLARGE;
    shift_ = Le16(header_ + 0x1E);
    if (Le16(header_ + 0x1C) != 0xFFFE || (shift_ != 9 && shift_ != 12) ||
        Le16(header_ + 0x20) != 6 || Le32(header_ + 0x38) != 4096) {
      return STG_E_INVALIDHEADER;
    }
    const std::uint64_t sector = std::uint64_t{1} << shift_;
    first_ = std::max<std::uint64_t>(kHeaderSize, sector);  // the header fills sector -1
    if (size <= first_) return STG_E_READFAULT;
    sectors_ = (size - first_ + sector - 1) >> shift_;
    per_sector_ = static_cast<std::uint32_t>(sector / 4);
    // A table describes at most one sector more than the file holds.
    const std::uint32_t tables = Le32(header_ + 0x2C);
    if (tables == 0 || tables > sectors_ / per_sector_ + 1) return STG_E_READFAULT;
    HRESULT hr = ReadTableSectors(tables);
    if (hr != S_OK) return hr;

    const std::uint32_t directory = Le32(header_ + 0x30);
    std::uint64_t length = 0;
    hr = ChainLength(directory, kMaxDirectoryBytes, &length);
    if (hr != S_OK) return hr;
    if (length == 0) return STG_E_READFAULT;
    directory_entries_ = (length << shift_) / kEntryBytes;
    std::uint32_t mini_table = Le32(header_ + 0x3C);
    if (mini_table == kFreeSector) mini_table = kEndOfChain;
    hr = ChainLength(mini_table, kMaxMiniTableBytes, &length);
    if (hr != S_OK) return hr;

    // The root entry starts the directory and has no siblings; a file whose root has some is
    // damaged (and libgsf would lose track of them).
    std::uint8_t root[kEntryBytes];
    if (!ReadSector(directory, 0, root, sizeof root)) return STG_E_READFAULT;
    if (Le32(root + 0x44) != kNoStream || Le32(root + 0x48) != kNoStream) return STG_E_READFAULT;
    return S_OK;
  }

  // The entries the directory's sectors have room for, once Check has passed.
  std::uint64_t directory_entries() const { return directory_entries_; }

 private:
  bool ReadSector(std::uint32_t sector, std::uint32_t offset, void* out, std::size_t size) {
    return sector < sectors_ &&
           bytes_.ReadAt(first_ + (std::uint64_t{sector} << shift_) + offset, out, size);
  }

  // Where the allocation table's sectors are: the first 109 listed in the header, the others
  // in a chain of sectors that each list all but their last slot, which links the next.
  HRESULT ReadTableSectors(std::uint32_t count) {
    table_.reserve(count);
    for (std::uint32_t i = 0; i < count && i < 109; ++i)
      table_.push_back(Le32(header_ + 0x4C + 4 * i));
    std::vector<std::uint8_t> list(std::size_t{per_sector_} * 4);
    for (std::uint32_t at = Le32(header_ + 0x44); table_.size() < count;) {
      if (!ReadSector(at, 0, list.data(), list.size())) return STG_E_READFAULT;
      for (std::uint32_t i = 0; i + 1 < per_sector_ && table_.size() < count; ++i)
        table_.push_back(Le32(list.data() + 4 * i));
      at = Le32(list.data() + 4 * (per_sector_ - 1));
    }
    return S_OK;
  }

  // The sectors of the chain from `first`, which must stay inside the file and end within
  // `max_bytes`. A chain that comes back to a sector loops: damaged, unless it is already
  // too long by then. The table sector of each link is read once for the links it holds.
  HRESULT ChainLength(std::uint32_t first, std::uint64_t max_bytes, std::uint64_t* length) {
    const std::uint64_t most = max_bytes >> shift_;
    std::vector<bool> seen(sectors_);
    std::vector<std::uint8_t> links(std::size_t{per_sector_} * 4);
    std::size_t links_held = 0;  // bytes of `links` read (the file's last sector may be short)
    std::uint32_t links_table = kFreeSector;
    std::uint64_t count = 0;
    for (std::uint32_t s = first; s != kEndOfChain;) {
      if (s >= sectors_ || seen[s]) return STG_E_READFAULT;
      seen[s] = true;
      if (++count > most) return STG_E_DOCFILETOOLARGE;
      const std::uint32_t table = s / per_sector_;
      // A table sector listed as free marks its sectors free: the chain breaks there.
      if (table >= table_.size()) return STG_E_READFAULT;
      if (table != links_table) {
        links_held = SectorBytes(table_[table], links.data(), links.size());
        links_table = table;
      }
      const std::size_t at = std::size_t{s % per_sector_} * 4;
      if (at + 4 > links_held) return STG_E_READFAULT;
      s = Le32(links.data() + at);
    }
    *length = count;
    return S_OK;
  }

  // Reads as much of `sector` as the file holds, up to `size` bytes: how many (0 for a sector
  // outside the file).
  std::size_t SectorBytes(std::uint32_t sector, std::uint8_t* out, std::size_t size) {
    if (sector >= sectors_) return 0;
    const std::uint64_t at = first_ + (std::uint64_t{sector} << shift_);
    const auto held = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - at));
    return bytes_.ReadAt(at, out, held) ? held : 0;
  }

  ByteSource& bytes_;
  std::uint8_t header_[kHeaderSize];
  unsigned shift_ = 9;
  std::uint64_t first_ = kHeaderSize;  // where sector 0 starts
  std::uint64_t sectors_ = 0;          // in the file, the last one perhaps cut short
  std::uint32_t per_sector_ = 128;     // table entries in a sector
  std::vector<std::uint32_t> table_;   // the allocation table's sectors, in order
  std::uint64_t directory_entries_ = 0;
};

// A libgsf input over a ByteSource. Large reads into a caller's buffer go straight to the
// source (a file: one copy, by the kernel); small ones are served from a window read ahead.
struct SourceInput {
  GsfInput input;
  std::shared_ptr<ByteSource>* bytes;
  std::vector<std::uint8_t>* window;
  std::uint64_t window_at;
};

struct SourceInputClass {
  GsfInputClass input_class;
};

GObjectClass* source_input_parent = nullptr;
GType SourceInputType();

// A new input with its own position over `bytes`, or null.
GsfInput* NewSourceInput(const std::shared_ptr<ByteSource>& bytes) noexcept {
  auto* self = reinterpret_cast<SourceInput*>(
      g_object_new_with_properties(SourceInputType(), 0, nullptr, nullptr));
  try {
    self->bytes = new std::shared_ptr<ByteSource>(bytes);
    self->window = new std::vector<std::uint8_t>();
  } catch (const std::bad_alloc&) {
    g_object_unref(self);
    return nullptr;
  }
  gsf_input_set_size(&self->input, static_cast<gsf_off_t>(bytes->size()));
  return &self->input;
}

const guint8* SourceInputRead(GsfInput* input, size_t size, guint8* buffer) noexcept {
  auto* self = reinterpret_cast<SourceInput*>(input);
  ByteSource& bytes = **self->bytes;
  const auto at = static_cast<std::uint64_t>(input->cur_offset);
  if (buffer && size >= 4096) return bytes.ReadAt(at, buffer, size) ? buffer : nullptr;
  auto& window = *self->window;
  if (at < self->window_at || at - self->window_at > window.size() ||
      size > window.size() - (at - self->window_at)) {
    const std::uint64_t left = at < bytes.size() ? bytes.size() - at : 0;
    const std::size_t length = std::max<std::size_t>(
        size, static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, left)));
    try {
      window.resize(length);
    } catch (const std::exception&) {
      window.clear();
      return nullptr;
    }
    if (!bytes.ReadAt(at, window.data(), length)) {
      window.clear();
      return nullptr;
    }
    self->window_at = at;
  }
  const guint8* p = window.data() + (at - self->window_at);
  if (!buffer) return p;
  std::memcpy(buffer, p, size);
  return buffer;
}

GsfInput* SourceInputDup(GsfInput* input, GError**) {
  return NewSourceInput(*reinterpret_cast<SourceInput*>(input)->bytes);
}

// Reads take their offset from the input's position, which libgsf keeps.
gboolean SourceInputSeek(GsfInput*, gsf_off_t, GSeekType) { return FALSE; }

void SourceInputFinalize(GObject* object) {
  auto* self = reinterpret_cast<SourceInput*>(object);
  delete self->bytes;
  delete self->window;
  self->bytes = nullptr;
  self->window = nullptr;
  source_input_parent->finalize(object);
}

GType SourceInputType() {
  static const GType type = g_type_register_static_simple(
      GSF_INPUT_TYPE, "TessaronByteSourceInput", sizeof(SourceInputClass),
      [](gpointer klass, gpointer) {
        source_input_parent = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
        G_OBJECT_CLASS(klass)->finalize = SourceInputFinalize;
        auto* input_class = static_cast<GsfInputClass*>(klass);
        input_class->Dup = SourceInputDup;
        input_class->Read = SourceInputRead;
        input_class->Seek = SourceInputSeek;
      },
      sizeof(SourceInput), nullptr, static_cast<GTypeFlags>(0));
  return type;
}

// A stream of a compound file, read where it lies in the file.
class FileStreamBytes : public ByteSource {
 public:
  explicit FileStreamBytes(GsfInput* stream) : stream_(stream) {}

  std::uint64_t size() const override {
    return static_cast<std::uint64_t>(gsf_input_size(stream_.p));
  }

  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > this->size() || size > this->size() - offset) return false;
    if (size == 0) return true;
    return !gsf_input_seek(stream_.p, static_cast<gsf_off_t>(offset), G_SEEK_SET) &&
           gsf_input_read(stream_.p, size, static_cast<guint8*>(out)) != nullptr;
  }

 private:
  GRef<GsfInput> stream_;
};

HRESULT ReadChildren(GsfInfile* dir, Node& node, std::uint64_t& budget, int depth) {
  if (depth > kMaxDepth) return STG_E_DOCFILETOOLARGE;
  const int count = gsf_infile_num_children(dir);
  for (int i = 0; i < count; ++i) {
    // libgsf finds a child by its position in a list: its name comes from the child itself,
    // which saves a second walk along that list.
    GRef<GsfInput> child(gsf_infile_child_by_index(dir, i));
    const char* name = child.p ? gsf_input_name(child.p) : nullptr;
    // A name the writer could not store as it stands (libgsf takes up to 64 bytes of UTF-8).
    if (!child.p || !name || !FitsElementName(name)) return STG_E_READFAULT;
    auto n = std::make_shared<Node>();
    n->name = name;
    if (gsf_infile_num_children(GSF_INFILE(child.p)) >= 0) {
      n->type = STGTY_STORAGE;
      std::uint8_t clsid[16];
      if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.p), clsid))
        n->clsid = GuidFromBytes(clsid);
      const HRESULT hr = ReadChildren(GSF_INFILE(child.p), *n, budget, depth + 1);
      if (hr != S_OK) return hr;
    } else {
      n->type = STGTY_STREAM;
      const gsf_off_t size = gsf_input_size(child.p);
      if (size < 0 || static_cast<std::uint64_t>(size) > budget) return STG_E_READFAULT;
      budget -= static_cast<std::uint64_t>(size);
      if (static_cast<std::uint64_t>(size) >= kLeftInFileBytes) {
        // Left in the file; its last byte shows that the file holds all of it.
        std::uint8_t last;
        if (gsf_input_seek(child.p, size - 1, G_SEEK_SET) || !gsf_input_read(child.p, 1, &last))
          return STG_E_READFAULT;
        n->content.Refer(std::make_shared<FileStreamBytes>(child.release()));
      } else {
        HRESULT hr = S_OK;
        StreamBytes* data = n->content.Hold(&hr);
        data->resize(static_cast<std::size_t>(size));
        if (size > 0 && !gsf_input_read(child.p, static_cast<std::size_t>(size), data->data()))
          return STG_E_READFAULT;
      }
    }
    InsertChild(node, std::move(n));
  }
  return S_OK;
}

// The tree against the bounds; `depth` is the depth of `node`.
HRESULT CheckBounds(const Node& node, int depth, std::size_t& elements, std::uint64_t& bytes) {
  for (const auto& c : node.children) {
    if (++elements > kMaxElements) return STG_E_DOCFILETOOLARGE;
    if (c->type == STGTY_STORAGE) {
      if (depth + 1 > kMaxDepth) return STG_E_DOCFILETOOLARGE;
      const HRESULT hr = CheckBounds(*c, depth + 1, elements, bytes);
      if (hr != S_OK) return hr;
    } else if ((bytes += c->content.size()) > kMaxFileBytes) {
      return STG_E_DOCFILETOOLARGE;
    }
  }
  return S_OK;
}

// Writes a stream's bytes: from memory where they are, or from their file through `chunk`.
HRESULT WriteContent(GsfOutput* out, const StreamContent& content,
                     std::vector<std::uint8_t>& chunk) {
  const std::uint64_t size = content.size();
  for (std::uint64_t at = 0; at < size;) {
    if (const auto [run, length] = content.RunAt(at); length > 0) {
      if (!gsf_output_write(out, length, run)) return STG_E_WRITEFAULT;
      at += length;
      continue;
    }
    chunk.resize(kCopyChunk);
    std::size_t copied = 0;
    if (!content.Read(at, chunk.data(), chunk.size(), &copied) || copied == 0)
      return STG_E_READFAULT;
    if (!gsf_output_write(out, copied, chunk.data())) return STG_E_WRITEFAULT;
    at += copied;
  }
  return S_OK;
}

// Children are handed to libgsf last first: it files each new child into a list sorted by
// name, searched from its front, so that the reverse order costs one step per child. The
// tree stored is the same in either order.
HRESULT WriteChildren(GsfOutfile* dir, const Node& node, std::vector<std::uint8_t>& chunk) {
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
    const auto& c = *it;
    const bool is_dir = c->type == STGTY_STORAGE;
    GRef<GsfOutput> child(gsf_outfile_new_child(dir, c->name.c_str(), is_dir));
    if (!child.p) return STG_E_WRITEFAULT;
    HRESULT hr = S_OK;
    if (is_dir) {
      const auto clsid = GuidToBytes(c->clsid);
      hr = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child.p), clsid.data())
               ? WriteChildren(GSF_OUTFILE(child.p), *c, chunk)
               : STG_E_WRITEFAULT;
    } else {
      hr = WriteContent(child.p, c->content, chunk);
    }
    if (!gsf_output_close(child.p) && hr == S_OK) hr = STG_E_WRITEFAULT;
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// libgsf reads the directory by a recursion one level deep per entry (its writer chains the
// children of a storage one after the other), so a directory at the bounds goes deeper than
// the stack a program's thread can be relied on to have. The directory is read on a stack that
// holds kStackBytesPerEntry for every entry the directory has room for (the bounds allow
// kMaxElements + 1): the caller's own when it has twice that left, else a thread's of its own.
// A small file thus costs no thread, and a thread's stack is no larger than its file needs.
constexpr std::size_t kStackBytesPerEntry = 2048;
constexpr std::size_t kStackBytesBeyondEntries = std::size_t{1} << 20;

struct DirectoryOpen {
  GsfInput* input;
  GsfInfile* opened = nullptr;
};

void* OpenDirectory(void* arg) {
  auto* open = static_cast<DirectoryOpen*>(arg);
  GError* error = nullptr;
  open->opened = gsf_infile_msole_new(open->input, &error);
  if (error) g_error_free(error);
  return nullptr;
}

// The bytes of its own stack that the calling thread has left below this function's frame;
// 0 when that cannot be told (the thread's stack unknown, or the caller on another stack).
std::size_t StackLeft() {
  struct Bounds {
    std::uintptr_t low = 0, high = 0;
  };
  thread_local const Bounds bounds = [] {
    Bounds b;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
    void* low = nullptr;
    std::size_t size = 0, guard = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0 &&
        pthread_attr_getguardsize(&attr, &guard) == 0 && size > guard) {
      b.low = reinterpret_cast<std::uintptr_t>(low) + guard;
      b.high = reinterpret_cast<std::uintptr_t>(low) + size;
    }
    pthread_attr_destroy(&attr);
    return b;
  }();
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return here > bounds.low && here <= bounds.high ? here - bounds.low : 0;
}

// gsf_infile_msole_new for a directory of at most `entries` entries: on the calling thread
// when the stack it has left holds what that thread would be given, else on that thread;
// false when the thread cannot be had.
bool OpenOnLargeStack(GsfInput* input, std::uint64_t entries, GsfInfile** opened) {
  const std::size_t stack =
      static_cast<std::size_t>(std::min<std::uint64_t>(entries, kMaxElements + 1)) *
          kStackBytesPerEntry +
      kStackBytesBeyondEntries;
  DirectoryOpen open{input};
  if (StackLeft() >= 2 * stack) {
    OpenDirectory(&open);
    *opened = open.opened;
    return true;
  }
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, stack) == 0 &&
                       pthread_create(&thread, &attr, OpenDirectory, &open) == 0;
  pthread_attr_destroy(&attr);
  if (!started || pthread_join(thread, nullptr) != 0) return false;
  *opened = open.opened;
  return true;
}

HRESULT Read(std::shared_ptr<ByteSource> bytes, std::shared_ptr<Node>* root) {
  InitGsf();
  Layout layout(*bytes);
  if (const HRESULT hr = layout.Check(); hr != S_OK) return hr;
  GRef<GsfInput> input(NewSourceInput(bytes));
  if (!input.p) return E_OUTOFMEMORY;
  GsfInfile* opened = nullptr;
  if (!OpenOnLargeStack(input.p, layout.directory_entries(), &opened)) return E_OUTOFMEMORY;
  GRef<GsfInfile> ole(opened);
  if (!ole.p) return STG_E_READFAULT;
  auto node = std::make_shared<Node>();
  std::uint8_t clsid[16];
  if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole.p), clsid))
    node->clsid = GuidFromBytes(clsid);
  std::uint64_t budget = bytes->size();  // stream bytes the file can hold at most
  const HRESULT hr = ReadChildren(ole.p, *node, budget, 0);
  if (hr != S_OK) return hr;
  *root = std::move(node);
  return S_OK;
}

}  // namespace

HRESULT ReadCompoundFile(std::shared_ptr<ByteSource> bytes, std::shared_ptr<Node>* root) {
  try {
    return Read(std::move(bytes), root);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT WriteCompoundFile(const Node& root, std::FILE* file) {
  std::size_t elements = 0;
  std::uint64_t bytes = 0;
  if (const HRESULT hr = CheckBounds(root, 0, elements, bytes); hr != S_OK) return hr;
  InitGsf();
  GRef<GsfOutput> sink(gsf_output_stdio_new_FILE("", file, TRUE));
  if (!sink.p) return STG_E_WRITEFAULT;
  HRESULT hr = S_OK;
  try {
    GRef<GsfOutfile> ole(gsf_outfile_msole_new(sink.p));
    if (!ole.p) return STG_E_WRITEFAULT;
    const auto clsid = GuidToBytes(root.clsid);
    std::vector<std::uint8_t> chunk;
    hr = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.p), clsid.data())
             ? WriteChildren(ole.p, root, chunk)
             : STG_E_WRITEFAULT;
    if (!gsf_output_close(GSF_OUTPUT(ole.p)) && hr == S_OK) hr = STG_E_WRITEFAULT;
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  // Closing the compound file closes its sink too.
  if (!gsf_output_is_closed(sink.p) && !gsf_output_close(sink.p) && hr == S_OK)
    hr = STG_E_WRITEFAULT;
  if (hr == S_OK && gsf_output_error(sink.p) != nullptr) hr = STG_E_WRITEFAULT;
  if (hr == S_OK && static_cast<std::uint64_t>(gsf_output_size(sink.p)) > kMaxFileBytes)
    hr = STG_E_DOCFILETOOLARGE;
  return hr;
}

}  // namespace storage
