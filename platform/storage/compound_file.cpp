#include "compound_file.h"

#include <gsf/gsf.h>

#include <cstring>

namespace storage {
namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;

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
};

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// The header fields that decide how much libgsf reads and allocates; anything other than
// what compound files use is refused before libgsf sees it.
bool PlausibleHeader(const std::uint8_t* b, std::size_t size) {
  if (size < kHeaderSize || std::memcmp(b, kSignature, sizeof kSignature) != 0) return false;
  const auto u16 = [b](std::size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); };
  const unsigned byte_order = u16(0x1C), sector_shift = u16(0x1E), mini_shift = u16(0x20);
  return byte_order == 0xFFFE && (sector_shift == 9 || sector_shift == 12) && mini_shift == 6;
}

// The root entry starts the directory and has no siblings; a file whose root has some is
// damaged (and libgsf would lose track of them).
bool PlausibleRootEntry(const std::uint8_t* b, std::size_t size) {
  constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
  const unsigned shift = static_cast<unsigned>(b[0x1E] | (b[0x1F] << 8));
  const std::uint64_t first_sector = Le32(b + 0x30);
  const std::uint64_t at = (first_sector + 1) << shift;  // the header fills sector -1
  if (at + 128 > size) return false;
  return Le32(b + at + 0x44) == kNoStream && Le32(b + at + 0x48) == kNoStream;
}

struct ReadBudget {
  std::size_t left;  // stream bytes the file can hold at most
};

HRESULT ReadChildren(GsfInfile* dir, Node& node, ReadBudget& budget, int depth) {
  if (depth > 256) return STG_E_READFAULT;
  const int count = gsf_infile_num_children(dir);
  for (int i = 0; i < count; ++i) {
    const char* name = gsf_infile_name_by_index(dir, i);
    GRef<GsfInput> child(gsf_infile_child_by_index(dir, i));
    if (!child.p || !name) return STG_E_READFAULT;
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
      if (size < 0 || static_cast<std::uint64_t>(size) > budget.left) return STG_E_READFAULT;
      budget.left -= static_cast<std::size_t>(size);
      n->data.resize(static_cast<std::size_t>(size));
      if (size > 0 && !gsf_input_read(child.p, static_cast<std::size_t>(size), n->data.data()))
        return STG_E_READFAULT;
    }
    InsertChild(node, std::move(n));
  }
  return S_OK;
}

bool WriteChildren(GsfOutfile* dir, const Node& node) {
  for (const auto& c : node.children) {
    const bool is_dir = c->type == STGTY_STORAGE;
    GRef<GsfOutput> child(gsf_outfile_new_child(dir, c->name.c_str(), is_dir));
    if (!child.p) return false;
    bool ok = true;
    if (is_dir) {
      const auto clsid = GuidToBytes(c->clsid);
      ok = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child.p), clsid.data()) &&
           WriteChildren(GSF_OUTFILE(child.p), *c);
    } else if (!c->data.empty()) {
      ok = gsf_output_write(child.p, c->data.size(), c->data.data());
    }
    ok = gsf_output_close(child.p) && ok;
    if (!ok) return false;
  }
  return true;
}

}  // namespace

HRESULT ReadCompoundFile(const std::uint8_t* bytes, std::size_t size, std::shared_ptr<Node>* root) {
  InitGsf();
  if (!PlausibleHeader(bytes, size)) return STG_E_INVALIDHEADER;
  if (!PlausibleRootEntry(bytes, size)) return STG_E_READFAULT;
  GRef<GsfInput> input(gsf_input_memory_new(bytes, static_cast<gsf_off_t>(size), FALSE));
  GError* error = nullptr;
  GRef<GsfInfile> ole(gsf_infile_msole_new(input.p, &error));
  if (error) g_error_free(error);
  if (!ole.p) return STG_E_INVALIDHEADER;
  auto node = std::make_shared<Node>();
  std::uint8_t clsid[16];
  if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole.p), clsid))
    node->clsid = GuidFromBytes(clsid);
  ReadBudget budget{size};
  const HRESULT hr = ReadChildren(ole.p, *node, budget, 0);
  if (hr != S_OK) return hr;
  *root = std::move(node);
  return S_OK;
}

HRESULT WriteCompoundFile(const Node& root, std::FILE* file) {
  InitGsf();
  GRef<GsfOutput> sink(gsf_output_stdio_new_FILE("", file, TRUE));
  if (!sink.p) return STG_E_WRITEFAULT;
  bool ok;
  {
    GRef<GsfOutfile> ole(gsf_outfile_msole_new(sink.p));
    if (!ole.p) return STG_E_WRITEFAULT;
    const auto clsid = GuidToBytes(root.clsid);
    ok = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.p), clsid.data()) &&
         WriteChildren(ole.p, root);
    ok = gsf_output_close(GSF_OUTPUT(ole.p)) && ok;
  }
  // Closing the compound file closes its sink too.
  if (!gsf_output_is_closed(sink.p)) ok = gsf_output_close(sink.p) && ok;
  ok = ok && gsf_output_error(sink.p) == nullptr;
  return ok ? S_OK : STG_E_WRITEFAULT;
}

}  // namespace storage
