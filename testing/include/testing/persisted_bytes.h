// The stream form of objects that persist to streams, for comparing two objects exactly.
// Tests that include this link platform_storage.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "storage/storage.h"

namespace testenv {

// The bytes `object` (an IPersistStream) saves.
inline std::string StreamBytes(IUnknown* object) {
  ComPtr<IStream> stm;
  EXPECT_EQ(CreateMemoryStream(stm.put()), S_OK);
  EXPECT_EQ(QueryAs<IPersistStream>(object)->Save(stm.get(), true), S_OK);
  STATSTG st;
  stm->Stat(&st);
  std::string bytes(st.size, '\0');
  stm->Seek(0, STREAM_SEEK_SET, nullptr);
  stm->Read(bytes.data(), bytes.size(), nullptr);
  return bytes;
}

// A memory stream holding `bytes`, positioned at its start.
inline ComPtr<IStream> StreamOf(const std::string& bytes) {
  ComPtr<IStream> stm;
  EXPECT_EQ(CreateMemoryStream(stm.put()), S_OK);
  stm->Write(bytes.data(), bytes.size(), nullptr);
  stm->Seek(0, STREAM_SEEK_SET, nullptr);
  return stm;
}

// Every element below `storage`, in stored order, one line each: "<path> [<class id>]" for a
// storage, "<path> = <bytes>" for a stream; paths start with `at` + "/".
inline void DumpStorage(IStorage* storage, const std::string& at, std::vector<std::string>* out) {
  std::vector<STATSTG> elements;
  ASSERT_EQ(storage->EnumElements(&elements), S_OK);
  for (const STATSTG& e : elements) {
    const std::string path = at + "/" + e.name;
    if (e.type == STGTY_STORAGE) {
      ComPtr<IStorage> sub;
      ASSERT_EQ(storage->OpenStorage(e.name, STGM_READ | STGM_SHARE_EXCLUSIVE, sub.put()), S_OK);
      out->push_back(path + " [" + GuidToString(e.clsid) + "]");
      DumpStorage(sub.get(), path, out);
      continue;
    }
    ComPtr<IStream> stream;
    ASSERT_EQ(storage->OpenStream(e.name, STGM_READ | STGM_SHARE_EXCLUSIVE, stream.put()), S_OK);
    std::string bytes(e.size, '\0');
    std::size_t read = 0;
    ASSERT_EQ(stream->Read(bytes.data(), bytes.size(), &read), S_OK);
    out->push_back(path + " = " + bytes.substr(0, read));
  }
}

// The storage at `place` below `root` (the names of the storages on the way), opened with
// `mode`; null when one is missing.
inline ComPtr<IStorage> StorageAt(IStorage* root, const std::vector<std::string>& place,
                                  DWORD mode) {
  ComPtr<IStorage> at(root);
  for (const std::string& step : place) {
    ComPtr<IStorage> next;
    if (at->OpenStorage(step, mode, next.put()) != S_OK) return nullptr;
    at = next;
  }
  return at;
}

}  // namespace testenv
