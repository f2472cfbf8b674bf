// Structured storage: storages (folders) and streams (byte sequences) with class ids, held as
// an in-memory tree and read from / written to real compound files (OLE2 format).
//
// Element names have at most 31 characters, must not contain '/', '\\', ':' or '!' or
// control characters, and are unique ignoring ASCII case. A file's tree is read on open;
// streams of 64 KiB or more stay in the file until they are changed, and each Read of them
// copies straight from the file into the caller's buffer. The whole tree is written on Commit
// of its root: a temporary file beside the target is written and renamed over it, so a failed
// save leaves the previous file as it was.
//
// Bounds of a compound file, which the reader and the writer keep alike: at most 2 GiB,
// storages nested at most 256 deep below the root, at most 65,535 storages and streams in all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "com/unknown.h"

// Access and sharing flags, as the system passes them.
enum STGM : DWORD {
  STGM_READ = 0x0,
  STGM_WRITE = 0x1,
  STGM_READWRITE = 0x2,
  STGM_SHARE_DENY_NONE = 0x40,
  STGM_SHARE_DENY_READ = 0x30,
  STGM_SHARE_DENY_WRITE = 0x20,
  STGM_SHARE_EXCLUSIVE = 0x10,
  STGM_DIRECT = 0x0,
  STGM_TRANSACTED = 0x10000,
  STGM_CREATE = 0x1000,
  STGM_FAILIFTHERE = 0x0,
};

// A compound file beyond the bounds above: refused by StgOpenStorage, and by Commit for a tree
// that would make one.
inline constexpr HRESULT STG_E_DOCFILETOOLARGE = MakeHresult(0x80030111);

enum STGTY : DWORD { STGTY_STORAGE = 1, STGTY_STREAM = 2 };
enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

struct STATSTG {
  std::string name;
  STGTY type = STGTY_STREAM;
  std::uint64_t size = 0;  // bytes, for streams
  CLSID clsid{};
};

struct IStream : IUnknown {
  static constexpr IID kIid = MakeGuid("{0000000C-0000-0000-C000-000000000046}");
  // Reads up to `size` bytes; *read (may be null) says how many. S_FALSE on a short read,
  // STG_E_READFAULT when the file the bytes are still in can no longer be read.
  virtual HRESULT Read(void* buffer, std::size_t size, std::size_t* read) = 0;
  // Writes at the position, growing the stream. STG_E_ACCESSDENIED when opened read-only.
  virtual HRESULT Write(const void* data, std::size_t size, std::size_t* written) = 0;
  virtual HRESULT Seek(std::int64_t offset, STREAM_SEEK origin, std::uint64_t* position) = 0;
  virtual HRESULT SetSize(std::uint64_t size) = 0;
  virtual HRESULT Stat(STATSTG* out) = 0;
  // The class id stamped on the stream's first bytes is the caller's business
  // (WriteClassStm); streams carry none of their own.
};

// A stream held in memory that can make room ahead of a large write, so that the write copies
// its bytes once, into place, rather than growing the stream as it goes. Streams of storages
// and of CreateMemoryStream have it.
struct IStreamReserve : IUnknown {
  static constexpr IID kIid = MakeGuid("{5D1B7C52-3E0A-4F8B-9C61-2A7E44B09D13}");
  // Makes room for `bytes` from the stream's start; size and contents stay as they are.
  // E_OUTOFMEMORY when the memory cannot be had, STG_E_ACCESSDENIED when read-only.
  virtual HRESULT Reserve(std::uint64_t bytes) = 0;
};

struct IStorage : IUnknown {
  static constexpr IID kIid = MakeGuid("{0000000B-0000-0000-C000-000000000046}");
  // Creates a stream; an element of that name (any case) is replaced when STGM_CREATE is
  // given, else STG_E_FILEALREADYEXISTS. STG_E_INVALIDNAME for a bad name.
  virtual HRESULT CreateStream(const std::string& name, DWORD mode, IStream** out) = 0;
  // STG_E_FILENOTFOUND when there is no stream of that name.
  virtual HRESULT OpenStream(const std::string& name, DWORD mode, IStream** out) = 0;
  virtual HRESULT CreateStorage(const std::string& name, DWORD mode, IStorage** out) = 0;
  virtual HRESULT OpenStorage(const std::string& name, DWORD mode, IStorage** out) = 0;
  // The direct children in stored order.
  virtual HRESULT EnumElements(std::vector<STATSTG>* out) = 0;
  virtual HRESULT DestroyElement(const std::string& name) = 0;
  // For the root of a file: writes the whole tree to the file (see above);
  // STG_E_DOCFILETOOLARGE for a tree beyond the bounds above, STG_E_READFAULT when a stream
  // still in the file it was read from can no longer be read, STG_E_MEDIUMFULL when the disk
  // (or the user's quota) is full, STG_E_ACCESSDENIED when the file or its folder may not be
  // written, STG_E_PATHNOTFOUND when the folder is gone, STG_E_WRITEFAULT when writing fails
  // otherwise; the previous file then stays. For a child storage: S_OK (its changes are part
  // of its root).
  virtual HRESULT Commit(DWORD flags = 0) = 0;
  virtual HRESULT SetClass(const CLSID& clsid) = 0;
  virtual HRESULT Stat(STATSTG* out) = 0;
};

// Creates a compound file held in memory until Commit; STG_E_FILEALREADYEXISTS when it
// exists and STGM_CREATE is not given, STG_E_SHAREVIOLATION when another holder has it open
// for writing.
HRESULT StgCreateDocfile(const std::string& path, DWORD mode, IStorage** out);
// Opens a compound file and reads its tree. STG_E_FILENOTFOUND, STG_E_ACCESSDENIED for
// anything but a regular file, STG_E_INVALIDHEADER for a file that is not a compound file,
// STG_E_DOCFILETOOLARGE for one beyond the bounds above (known from its size and header, at
// once), STG_E_READFAULT for a damaged one, STG_E_SHAREVIOLATION as above. A stream whose
// file fails later answers STG_E_READFAULT.
HRESULT StgOpenStorage(const std::string& path, DWORD mode, IStorage** out);
// A storage that lives only in memory (no file); Commit does nothing.
HRESULT CreateMemoryStorage(IStorage** out);
// A stream over an in-memory buffer.
HRESULT CreateMemoryStream(IStream** out);

// Class ids of storages, and the 16-byte class-id prefix of streams.
HRESULT WriteClassStg(IStorage* stg, const CLSID& clsid);
HRESULT ReadClassStg(IStorage* stg, CLSID* clsid);
HRESULT WriteClassStm(IStream* stm, const CLSID& clsid);
HRESULT ReadClassStm(IStream* stm, CLSID* clsid);

// Copies the element `name` of `from` into `to` under the same name, replacing any element
// of that name there: a stream with its bytes, a storage with its class id and everything in
// it. The first failing call's answer otherwise (STG_E_FILENOTFOUND without such an element).
HRESULT CopyElement(IStorage* from, const std::string& name, IStorage* to);

// True when a file our process (or another) holds open for writing.
bool IsFileHeldForWriting(const std::string& path);

// Objects that save themselves into a storage or a stream.
struct IPersist : IUnknown {
  static constexpr IID kIid = MakeGuid("{0000010C-0000-0000-C000-000000000046}");
  virtual HRESULT GetClassID(CLSID* out) = 0;
};

struct IPersistStorage : IPersist {
  static constexpr IID kIid = MakeGuid("{0000010A-0000-0000-C000-000000000046}");
  virtual HRESULT InitNew(IStorage* stg) = 0;
  virtual HRESULT Load(IStorage* stg) = 0;
  virtual HRESULT Save(IStorage* stg, bool same_as_load) = 0;
  // Tells the object to drop any storage it still holds from Load or Save.
  virtual HRESULT HandsOffStorage() { return S_OK; }
};

struct IPersistStream : IPersist {
  static constexpr IID kIid = MakeGuid("{00000109-0000-0000-C000-000000000046}");
  virtual HRESULT Load(IStream* stm) = 0;
  virtual HRESULT Save(IStream* stm, bool clear_dirty) = 0;
};

// A stream-persisted object that can also start out empty; preferred over IPersistStream
// by callers that support both.
struct IPersistStreamInit : IPersist {
  static constexpr IID kIid = MakeGuid("{7FD52380-4E07-101B-AE2D-08002B2EB012}");
  virtual HRESULT Load(IStream* stm) = 0;
  virtual HRESULT Save(IStream* stm, bool clear_dirty) = 0;
  virtual HRESULT InitNew() = 0;
};
