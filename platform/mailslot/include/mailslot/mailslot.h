// Mailslots: one-way channels of whole messages, named like "\\.\mailslot\Name". Here a
// mailslot is a Unix datagram socket in the abstract namespace under the name after the last
// backslash (see MailslotSocketName). Writers send and forget; nothing ever blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The writing end of a mailslot.
class Mailslot {
 public:
  // Opens the mailslot for writing; null when no reader has created it.
  static std::unique_ptr<Mailslot> Open(std::string_view path);

  Mailslot(const Mailslot&) = delete;
  Mailslot& operator=(const Mailslot&) = delete;
  ~Mailslot();

  // Sends `message` as one datagram without waiting; false when it was not delivered (the
  // reader went away, its queue is full, or the mailslot is closed).
  bool Write(std::span<const std::uint8_t> message);
  // Closes the channel; later writes send nothing and answer false.
  void Close();

 private:
  explicit Mailslot(int fd) : fd_(fd) {}
  int fd_;
};

// The reading end, which creates the mailslot (what a monitoring tool holds).
class MailslotReader {
 public:
  // Creates the mailslot; null when it exists already or cannot be created.
  static std::unique_ptr<MailslotReader> Create(std::string_view path);

  MailslotReader(const MailslotReader&) = delete;
  MailslotReader& operator=(const MailslotReader&) = delete;
  ~MailslotReader();

  // The next message, waiting at most `timeout_ms`; nullopt when none arrives.
  std::optional<std::vector<std::uint8_t>> Read(int timeout_ms);

 private:
  explicit MailslotReader(int fd) : fd_(fd) {}
  int fd_;
};

// The socket name of a mailslot path: the part after the last backslash, placed under
// "$KESTRIN_MAILSLOT_SCOPE/" when that is set (so that test processes running side by side
// each have channels of their own).
std::string MailslotSocketName(std::string_view path);
