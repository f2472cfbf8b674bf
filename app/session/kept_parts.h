// The parts of a rating file that could not be read, kept as they are stored: each element
// is copied whole into memory when the file is opened, and copied back over whatever a save
// wrote in its place. A part the program cannot read is thus never lost by saving the rest.
#pragma once

#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "storage/storage.h"

namespace tessaron {

class KeptParts {
 public:
  // Keeps the element `name` of `parent`, which lies at `place` below the file's root (the
  // names of the storages on the way, e.g. {"DataPages", "InstantaneousQ", "SourceData"}).
  // Raises the ComError of a failed copy.
  void Keep(IStorage* parent, const std::vector<std::string>& place, const std::string& name);
  // Copies every kept element back to its place below `root`, making the storages on the way
  // where they are missing and replacing what a save wrote under its name. Raises the
  // ComError of a failed call.
  void WriteBack(IStorage* root) const;
  // The kept elements as paths in the file ("DataPages/InstantaneousQ/SourceData/00003"), in
  // the order they were kept.
  std::vector<std::string> Paths() const;
  // The names of the elements kept directly inside the storage at `place` (its names compared
  // ignoring ASCII case).
  std::vector<std::string> NamesAt(const std::vector<std::string>& place) const;
  // Stops keeping the elements directly inside the storage at `place` (names compared
  // ignoring ASCII case): all of them when `name` is empty, else the one called `name`. A
  // save then writes what the program holds there, and nothing over it.
  void Forget(const std::vector<std::string>& place, const std::string& name = {});
  bool empty() const { return parts_.empty(); }

 private:
  struct Part {
    std::vector<std::string> place;
    std::string name;
    ComPtr<IStorage> copy;  // a memory storage holding the element
  };
  std::vector<Part> parts_;
};

}  // namespace tessaron
