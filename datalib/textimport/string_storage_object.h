// StringStorage: the COM class behind IStringStorage.
#pragma once

#include <string>
#include <vector>

#include "com/object.h"
#include "tessaronlib/string_storage.h"

namespace tessaronlib {

class StringStorage : public DualObject<StringStorage, IStringStorage> {
 public:
  HRESULT get_Size(LONG* out) override;
  HRESULT put_Size(LONG size) override;
  HRESULT get_String(LONG position, std::string* out) override;
  HRESULT put_String(LONG position, const std::string& value) override;
  HRESULT AddString(const std::string& value) override;

 private:
  // Negative positions are rejected before the cast, so they cannot wrap to a huge unsigned index.
  bool Has(LONG i) const { return i >= 0 && static_cast<std::size_t>(i) < entries_.size(); }

  // The entries in position order; get_Size reports its length.
  std::vector<std::string> entries_;
};

}  // namespace tessaronlib
