/*
 * Maps each mailslot path to an abstract Unix datagram socket address. The reader binds that
 * address; each writer connects to it and sends whole datagrams without waiting. Both ends build
 * the address through AddressOf, so a writer can connect only after a reader has bound the same
 * name.
 */
#include "mailslot/mailslot.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// This is the size of the receive buffer. recv cuts a longer datagram to this length and discards
// the rest.
constexpr std::size_t kMaxMessage = 65536;

// The abstract address of `path`; false when the name does not fit.
bool AddressOf(std::string_view path, sockaddr_un* addr, socklen_t* length) {
  const std::string name = MailslotSocketName(path);
  // The +1 leaves room for the leading zero byte that marks an abstract name. An empty name is
  // refused.
  if (name.empty() || name.size() + 1 > sizeof addr->sun_path) return false;
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  std::memcpy(addr->sun_path + 1, name.data(), name.size());  // sun_path[0] = 0: abstract
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

}  // namespace

std::string MailslotSocketName(std::string_view path) {
  const auto slash = path.find_last_of('\\');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name.empty()) return name;
  const char* scope = std::getenv("KESTRIN_MAILSLOT_SCOPE");
  return scope && *scope ? std::string(scope) + "/" + name : name;
}

std::unique_ptr<Mailslot> Mailslot::Open(std::string_view path) {
  sockaddr_un addr;
  socklen_t length;
  if (!AddressOf(path, &addr, &length)) return nullptr;
  const int fd = NewSocket();
  if (fd < 0) return nullptr;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<Mailslot>(new Mailslot(fd));
}

Mailslot::~Mailslot() { Close(); }

bool Mailslot::Write(std::span<const std::uint8_t> message) {
  if (fd_ < 0) return false;
  // MSG_NOSIGNAL turns a vanished reader into a failed send instead of SIGPIPE. A short send also
  // counts as not delivered.
  const ssize_t sent = ::send(fd_, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  return sent == static_cast<ssize_t>(message.size());
}

void Mailslot::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::unique_ptr<MailslotReader> MailslotReader::Create(std::string_view path) {
  sockaddr_un addr;
  socklen_t length;
  if (!AddressOf(path, &addr, &length)) return nullptr;
  const int fd = NewSocket();
  if (fd < 0) return nullptr;
  // bind fails when the name is already bound, which is why a second reader's Create returns null.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<MailslotReader>(new MailslotReader(fd));
}

MailslotReader::~MailslotReader() { ::close(fd_); }

std::optional<std::vector<std::uint8_t>> MailslotReader::Read(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return std::nullopt;
  std::vector<std::uint8_t> message(kMaxMessage);
  const ssize_t n = ::recv(fd_, message.data(), message.size(), MSG_DONTWAIT);
  if (n < 0) return std::nullopt;
  message.resize(static_cast<std::size_t>(n));
  return message;
}
