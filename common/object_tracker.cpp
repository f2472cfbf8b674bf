#include "common/object_tracker.h"

#include <cstdlib>

#include "mailslot/mailslot.h"

namespace {

constexpr std::string_view kTrackPath = "\\\\.\\mailslot\\KestrinObjectTrack";
constexpr std::size_t kMaxName = 254;

// The process-wide handle, invalid (null) until a record finds a reader. Plain data, so that
// trackers destroyed late during exit still see a valid (closed) state.
struct Channel {
  Mailslot* slot = nullptr;
  bool closed = false;
};
Channel g_channel;

void CloseAtExit() { ObjectTracker::CloseChannel(); }
[[maybe_unused]] const int g_close_registered = std::atexit(CloseAtExit);

void Send(const std::vector<std::uint8_t>& record) {
  if (g_channel.closed) return;
  if (!g_channel.slot) g_channel.slot = Mailslot::Open(kTrackPath).release();
  if (g_channel.slot) g_channel.slot->Write(record);
}

}  // namespace

ObjectTracker::ObjectTracker(std::string_view name) {
  if (name.size() > kMaxName) name = name.substr(0, kMaxName);
  record_.reserve(name.size() + 3);
  record_.push_back(1);
  record_.push_back(static_cast<std::uint8_t>(name.size() + 1));
  record_.insert(record_.end(), name.begin(), name.end());
  record_.push_back(0);
  Send(record_);
}

ObjectTracker::~ObjectTracker() {
  record_[0] = 2;
  Send(record_);
}

void ObjectTracker::CloseChannel() {
  if (g_channel.slot) {
    g_channel.slot->Close();
    delete g_channel.slot;
    g_channel.slot = nullptr;
  }
  g_channel.closed = true;
}
