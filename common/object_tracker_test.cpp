#include "common/object_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "mailslot/mailslot.h"

namespace {

constexpr const char* kTrackPath = "\\\\.\\mailslot\\KestrinObjectTrack";

std::vector<std::uint8_t> Record(std::uint8_t kind, const std::string& name) {
  std::vector<std::uint8_t> r(name.size() + 3, 0);
  r[0] = kind;
  r[1] = static_cast<std::uint8_t>(name.size() + 1);
  std::copy(name.begin(), name.end(), r.begin() + 2);
  return r;
}

// The tracking mailslot's reader; another test process may hold the name for a moment.
std::unique_ptr<MailslotReader> CreateTrackReader() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (auto reader = MailslotReader::Create(kTrackPath)) return reader;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// One test, since the channel is process-wide and is closed for good at its end.
TEST(ObjectTracker, RecordsReachAReaderOnceOneExists) {
  {
    ObjectTracker unheard("TessaronLib.AnalysisData");  // no reader: nothing fails
    EXPECT_EQ(unheard.record(), Record(1, "TessaronLib.AnalysisData"));
  }

  auto reader = CreateTrackReader();
  ASSERT_NE(reader, nullptr);
  auto tracker = std::make_unique<ObjectTracker>("TessaronLib.FlowData");
  const auto created = reader->Read(2000);
  ASSERT_TRUE(created);
  ASSERT_EQ(created->size(), 23u);
  EXPECT_EQ(*created, Record(1, "TessaronLib.FlowData"));
  EXPECT_EQ((*created)[1], 21);
  EXPECT_EQ(tracker->length(), 23);
  tracker.reset();
  EXPECT_EQ(reader->Read(2000), Record(2, "TessaronLib.FlowData"));

  ObjectTracker::CloseChannel();  // as at exit: nothing is written afterwards
  { ObjectTracker late("Tessaron.Application"); }
  EXPECT_EQ(reader->Read(100), std::nullopt);
}

}  // namespace
