// ObjectTracker: announces the construction and destruction of a long-lived COM object to
// the diagnostic mailslot "\\.\mailslot\KestrinObjectTrack", for a separate monitoring tool.
// Tracking never fails visibly: without a reader, records are dropped.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A member of each tracked object, constructed with the object's name (its ProgID without
// version, e.g. "TessaronLib.FlowData") and destroyed with it.
class ObjectTracker {
 public:
  // Builds the record (kind 1 = created, n + 1, the n name bytes, 0) and sends it. Names
  // longer than 254 bytes are cut there, to keep the length byte true.
  explicit ObjectTracker(std::string_view name);
  // Sends the same record with kind 2 = destroyed.
  ~ObjectTracker();
  ObjectTracker(const ObjectTracker&) = delete;
  ObjectTracker& operator=(const ObjectTracker&) = delete;

  const std::vector<std::uint8_t>& record() const { return record_; }
  std::int32_t length() const { return static_cast<std::int32_t>(record_.size()); }

  // Closes the process's channel for good; runs at process exit, after which no tracker
  // writes or reopens it.
  static void CloseChannel();

 private:
  std::vector<std::uint8_t> record_;
};
