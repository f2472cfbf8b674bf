// The stream form of objects that persist to streams, for comparing two objects exactly.
// Tests that include this link platform_storage.
#pragma once

#include <gtest/gtest.h>

#include <string>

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

}  // namespace testenv
