/*
 * Exercises the name mapping with and without a scope, then writes and reads over real sockets. It
 * covers the order of messages, a single reader per name, and writes that fail quietly after Close
 * or once the reader is gone.
 */
#include "mailslot/mailslot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A name no other test process uses at the same time.
std::string UniquePath(const char* what) {
  // The process id keeps names apart between test processes that run at the same time.
  return "\\\\.\\mailslot\\TessaronTest" + std::string(what) + std::to_string(::getpid());
}

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Mailslot, NameIsThePartAfterTheLastBackslashInItsScope) {
  // The test needs the scope variable set when it starts. It sets the variable back afterwards so
  // that later tests keep their own channels.
  const std::string scope = std::getenv("KESTRIN_MAILSLOT_SCOPE");
  EXPECT_EQ(MailslotSocketName("\\\\.\\mailslot\\KestrinObjectTrack"),
            scope + "/KestrinObjectTrack");
  EXPECT_EQ(MailslotSocketName("Plain"), scope + "/Plain");
  ::unsetenv("KESTRIN_MAILSLOT_SCOPE");
  EXPECT_EQ(MailslotSocketName("\\\\.\\mailslot\\KestrinObjectTrack"), "KestrinObjectTrack");
  ::setenv("KESTRIN_MAILSLOT_SCOPE", scope.c_str(), 1);
}

TEST(Mailslot, OpensOnlyWhenAReaderExists) {
  const std::string path = UniquePath("Open");
  EXPECT_EQ(Mailslot::Open(path), nullptr);

  auto reader = MailslotReader::Create(path);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(MailslotReader::Create(path), nullptr);  // one reader per name
  auto slot = Mailslot::Open(path);
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->Write(Bytes("first")));
  ASSERT_TRUE(slot->Write(Bytes("second")));
  EXPECT_EQ(reader->Read(1000), Bytes("first"));
  EXPECT_EQ(reader->Read(1000), Bytes("second"));
  // A zero timeout polls once, so an empty queue answers nullopt at once.
  EXPECT_EQ(reader->Read(0), std::nullopt);
}

TEST(Mailslot, NothingIsSentAfterCloseOrToAVanishedReader) {
  const std::string path = UniquePath("Close");
  auto reader = MailslotReader::Create(path);
  ASSERT_NE(reader, nullptr);
  auto slot = Mailslot::Open(path);
  ASSERT_NE(slot, nullptr);
  slot->Close();
  EXPECT_FALSE(slot->Write(Bytes("late")));
  // Nothing reaches the reader, because the closed writer sent no datagram.
  EXPECT_EQ(reader->Read(50), std::nullopt);

  slot = Mailslot::Open(path);
  ASSERT_NE(slot, nullptr);
  reader.reset();
  EXPECT_FALSE(slot->Write(Bytes("nobody")));  // answered, never raised as a signal
}

}  // namespace
