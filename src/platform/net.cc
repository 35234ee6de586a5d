/*
 * Maps a message-based socket API onto POSIX sockets. MakeHandle wraps each new descriptor and Fd
 * unwraps it; every failing call turns errno into a NetError through kErrnoMap, and NetErrorName
 * gives that error's name. Calls whose readiness event must be re-armed report to socket_events,
 * and CloseSocket clears a socket's event selection before its descriptor is freed. Addresses pass
 * between Endpoint and sockaddr only through ToSockaddr and FromSockaddr.
 */
#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/socket_events.h"

namespace tovrik::platform {

namespace {

// Serial numbers for handles, shared by every socket created in the process; the first is 1 and
// the count wraps after 2^32 sockets.
std::atomic<uint32_t> g_next_serial{1};

int Fd(SocketHandle handle) {
  // The low word is the descriptor: handle 0x0000000300000007 is descriptor 7 with serial 3.
  return static_cast<int>(handle & 0xffffffffu);
}

SocketHandle MakeHandle(int fd) {
  // A descriptor is never negative here, so the low word never has all bits set and no handle
  // equals kInvalidSocket.
  uint32_t serial = g_next_serial.fetch_add(1);
  return (static_cast<uint64_t>(serial) << 32) | static_cast<uint32_t>(fd);
}

// A socket address of either family and its length.
struct SockAddr {
  sockaddr_storage storage{};
  // The length starts at the full storage size because recvfrom, getsockname and getpeername read
  // it as the room available and write back the size they used.
  socklen_t length = sizeof(sockaddr_storage);
  sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
};

SockAddr ToSockaddr(const Endpoint& e) {
  SockAddr sa;
  if (e.v6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&sa.storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(e.port);
    std::memcpy(&in6->sin6_addr, e.address6.data(), 16);
    sa.length = sizeof(sockaddr_in6);
  } else {
    auto* in = reinterpret_cast<sockaddr_in*>(&sa.storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(e.port);
    in->sin_addr.s_addr = htonl(e.address);
    sa.length = sizeof(sockaddr_in);
  }
  return sa;
}

// An IPv4-mapped peer of a dual-stack socket comes back as IPv4.
Endpoint FromSockaddr(const sockaddr_storage& storage) {
  Endpoint e;
  // Any family other than AF_INET6 is read as sockaddr_in. A mapped address clears address6 and
  // leaves v6 false, so one peer has one form.
  if (storage.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
    e.port = ntohs(in6->sin6_port);
    std::memcpy(e.address6.data(), &in6->sin6_addr, 16);
    if (const std::optional<uint32_t> mapped = MappedIpv4(e.address6)) {
      e.address = *mapped;
      e.address6 = {};
    } else {
      e.v6 = true;
    }
    return e;
  }
  const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
  e.address = ntohl(in->sin_addr.s_addr);
  e.port = ntohs(in->sin_port);
  return e;
}

NetError LastError() {
  // Must run right after the failing call, before anything else can change errno.
  return NetErrorFromErrno(errno);
}

struct ErrorName {
  NetError error;
  const char* name;
};
// Searched linearly by NetErrorName; a value missing from the table falls through to the last
// name.
constexpr ErrorName kErrorNames[] = {
    {NetError::kOk, "OK"},
    {NetError::kWouldBlock, "WSAEWOULDBLOCK"},
    {NetError::kNetDown, "WSAENETDOWN"},
    {NetError::kAddrInUse, "WSAEADDRINUSE"},
    {NetError::kNotSocket, "WSAENOTSOCK"},
    {NetError::kNoBuffers, "WSAENOBUFS"},
    {NetError::kInvalid, "WSAEINVAL"},
    {NetError::kHostNotFound, "WSAHOST_NOT_FOUND"},
    {NetError::kConnRefused, "WSAECONNREFUSED"},
    {NetError::kTimedOut, "WSAETIMEDOUT"},
    {NetError::kConnAborted, "WSAECONNABORTED"},
    {NetError::kNotConnected, "WSAENOTCONN"},
    {NetError::kConnReset, "WSAECONNRESET"},
    {NetError::kMessageSize, "WSAEMSGSIZE"},
    {NetError::kAddrNotAvail, "WSAEADDRNOTAVAIL"},
    {NetError::kInProgress, "WSAEINPROGRESS"},
    {NetError::kAccessDenied, "WSAEACCES"},
    {NetError::kOther, "WSAEFAULT"},
};

struct ErrnoMap {
  int err;
  NetError error;
};
// Several errno values fold into one NetError, for example EMFILE, ENFILE and ENOMEM into
// kNoBuffers and EPIPE into kConnAborted; the first match wins, and 0 gives kOk, which is what
// TakeSocketError returns with no pending error.
constexpr ErrnoMap kErrnoMap[] = {
    {0, NetError::kOk},
    {EAGAIN, NetError::kWouldBlock},
    {EINPROGRESS, NetError::kInProgress},
    {ENETDOWN, NetError::kNetDown},
    {ENETUNREACH, NetError::kNetDown},
    {EADDRINUSE, NetError::kAddrInUse},
    {ENOTSOCK, NetError::kNotSocket},
    {EBADF, NetError::kNotSocket},
    {ENOBUFS, NetError::kNoBuffers},
    {ENOMEM, NetError::kNoBuffers},
    {EMFILE, NetError::kNoBuffers},
    {ENFILE, NetError::kNoBuffers},
    {EINVAL, NetError::kInvalid},
    {ECONNREFUSED, NetError::kConnRefused},
    {ETIMEDOUT, NetError::kTimedOut},
    {ECONNABORTED, NetError::kConnAborted},
    {EPIPE, NetError::kConnAborted},
    {ENOTCONN, NetError::kNotConnected},
    {ECONNRESET, NetError::kConnReset},
    {EMSGSIZE, NetError::kMessageSize},
    {EADDRNOTAVAIL, NetError::kAddrNotAvail},
    {EACCES, NetError::kAccessDenied},
    {EPERM, NetError::kAccessDenied},
};

}  // namespace

const char* NetErrorName(NetError error) {
  for (const ErrorName& e : kErrorNames)
    if (e.error == error) return e.name;
  return "WSAEFAULT";
}

NetError NetErrorFromErrno(int err) {
  // EWOULDBLOCK is tested apart from the table's EAGAIN, so both give kWouldBlock whether or not
  // the two constants are equal.
  if (err == EWOULDBLOCK) return NetError::kWouldBlock;
  for (const ErrnoMap& m : kErrnoMap)
    if (m.err == err) return m.error;
  return NetError::kOther;
}

std::optional<Endpoint> EndpointFromText(std::string_view address, uint16_t port) {
  if (const std::optional<uint32_t> v4 = ParseDottedAddress(address, OctetDigits::kAtMostThree))
    return Endpoint{*v4, port};
  const std::optional<Ipv6Bytes> v6 = ParseIpv6Address(address);
  if (!v6) return std::nullopt;
  if (const std::optional<uint32_t> mapped = MappedIpv4(*v6)) return Endpoint{*mapped, port};
  return Endpoint{0, port, true, *v6};
}

std::string EndpointAddressText(const Endpoint& e) {
  return e.v6 ? FormatIpv6Address(e.address6) : FormatDottedAddress(e.address);
}

bool IsUnspecified(const Endpoint& e) {
  return e.v6 ? e.address6 == Ipv6Bytes{} : e.address == 0;
}

NetError CreateSocket(SocketKind kind, SocketHandle* handle) {
  return CreateSocket(kind, AddressFamily::kIpv4, handle);
}

NetError CreateSocket(SocketKind kind, AddressFamily family, SocketHandle* handle) {
  int type = kind == SocketKind::kStream ? SOCK_STREAM : SOCK_DGRAM;
  int domain = family == AddressFamily::kIpv6 ? AF_INET6 : AF_INET;
  // SOCK_CLOEXEC keeps the descriptor from programs this process executes; the socket stays
  // blocking until SetNonBlocking.
  int fd = ::socket(domain, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return LastError();
  *handle = MakeHandle(fd);
  return NetError::kOk;
}

NetError SetDualStack(SocketHandle handle) {
  // IPV6_V6ONLY only takes effect before the socket is bound, so this belongs between CreateSocket
  // and Bind.
  int off = 0;
  return ::setsockopt(Fd(handle), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) == 0 ? NetError::kOk
                                                                                    : LastError();
}

NetError CloseSocket(SocketHandle handle) {
  // The event selection is cleared while the descriptor still belongs to this socket; after close
  // the same number may go to the next socket at once.
  SelectSocketEvents(handle, kNoWindow, 0, 0);
  return ::close(Fd(handle)) == 0 ? NetError::kOk : LastError();
}

NetError SetNonBlocking(SocketHandle handle) {
  // The current flags are read and O_NONBLOCK added, so the other status flags survive.
  int flags = ::fcntl(Fd(handle), F_GETFL, 0);
  if (flags < 0 || ::fcntl(Fd(handle), F_SETFL, flags | O_NONBLOCK) < 0) return LastError();
  return NetError::kOk;
}

NetError SetReuseAddress(SocketHandle handle, bool on) {
  int v = on ? 1 : 0;
  return ::setsockopt(Fd(handle), SOL_SOCKET, SO_REUSEADDR, &v, sizeof v) == 0 ? NetError::kOk
                                                                               : LastError();
}

NetError SetLinger(SocketHandle handle, bool on, int seconds) {
  linger l{on ? 1 : 0, seconds};
  return ::setsockopt(Fd(handle), SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0 ? NetError::kOk
                                                                            : LastError();
}

NetError SetIntOption(SocketHandle handle, int option, int value) {
  int level = SOL_SOCKET, name = 0;
  // Only the six SocketOption values are known; any other option is kInvalid without a system
  // call. TCP_NODELAY and TCP_NOTSENT_LOWAT are set at the TCP level, the rest at the socket
  // level.
  switch (option) {
    case kOptKeepAlive:
      name = SO_KEEPALIVE;
      break;
    case kOptOobInline:
      name = SO_OOBINLINE;
      break;
    case kOptNoDelay:
      level = IPPROTO_TCP, name = TCP_NODELAY;
      break;
    case kOptSendBuffer:
      name = SO_SNDBUF;
      break;
    case kOptReceiveBuffer:
      name = SO_RCVBUF;
      break;
    case kOptNotSentLowat:
      level = IPPROTO_TCP, name = TCP_NOTSENT_LOWAT;
      break;
    default:
      return NetError::kInvalid;
  }
  return ::setsockopt(Fd(handle), level, name, &value, sizeof value) == 0 ? NetError::kOk
                                                                          : LastError();
}

NetError Bind(SocketHandle handle, Endpoint local) {
  SockAddr sa = ToSockaddr(local);
  if (::bind(Fd(handle), sa.get(), sa.length) == 0) return NetError::kOk;
  // Binding to an address this host does not have is "address not available".
  return LastError();
}

NetError Listen(SocketHandle handle, int backlog) {
  return ::listen(Fd(handle), backlog) == 0 ? NetError::kOk : LastError();
}

NetError Accept(SocketHandle listener, SocketHandle* accepted) {
  // The peer address is not asked for here; GetPeerEndpoint gives it. NoteAcceptCall hears of
  // every call, failed or not, and is told whether a socket was accepted.
  int fd = ::accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
  NoteAcceptCall(listener, fd >= 0);
  if (fd < 0) return LastError();
  *accepted = MakeHandle(fd);
  return NetError::kOk;
}

NetError Connect(SocketHandle handle, Endpoint remote) {
  SockAddr sa = ToSockaddr(remote);
  // The connect attempt is reported before the call, whatever its result.
  NoteConnectStarted(handle);
  if (::connect(Fd(handle), sa.get(), sa.length) == 0) return NetError::kOk;
  NetError e = LastError();
  // A nonblocking connect that has begun reports EINPROGRESS; it is returned as kWouldBlock, and
  // the outcome is read later with TakeSocketError.
  return e == NetError::kInProgress ? NetError::kWouldBlock : e;
}

NetError Send(SocketHandle handle, const void* data, size_t length, size_t* sent) {
  // MSG_NOSIGNAL turns a send to a closed peer into EPIPE, so kConnAborted, instead of SIGPIPE.
  // *sent may be below length; only a would-block failure re-arms the send event.
  ssize_t n = ::send(Fd(handle), data, length, MSG_NOSIGNAL);
  if (n < 0) {
    NetError e = LastError();
    if (e == NetError::kWouldBlock) NoteSendBlocked(handle);
    return e;
  }
  *sent = static_cast<size_t>(n);
  return NetError::kOk;
}

NetError Receive(SocketHandle handle, void* buffer, size_t size, size_t* received) {
  ssize_t n = ::recv(Fd(handle), buffer, size, 0);
  // A read that fills the buffer tells socket_events more may be waiting: with size 4096, n of
  // 4096 passes true, while n of 100 or 0 (peer closed) passes false.
  NoteReceiveCall(handle, n > 0 && static_cast<size_t>(n) == size);
  if (n < 0) return LastError();
  *received = static_cast<size_t>(n);
  return NetError::kOk;
}

NetError ReceiveToPipe(SocketHandle handle, int pipe_fd, size_t size, size_t* moved) {
  ssize_t n =
      ::splice(Fd(handle), nullptr, pipe_fd, nullptr, size, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
  // The same fill rule as Receive applies to the bytes moved into the pipe.
  NoteReceiveCall(handle, n > 0 && static_cast<size_t>(n) == size);
  if (n < 0) return LastError();
  *moved = static_cast<size_t>(n);
  return NetError::kOk;
}

bool HasUnreadBytes(SocketHandle handle) {
  int waiting = 0;
  return ::ioctl(Fd(handle), FIONREAD, &waiting) == 0 && waiting > 0;
}

NetError SendFile(SocketHandle handle, int file_fd, int64_t offset, size_t length, size_t* sent) {
  // Passing a pointer to a local position makes sendfile start there and advance only that copy,
  // leaving the file's own offset alone.
  off_t position = static_cast<off_t>(offset);
  ssize_t n = ::sendfile(Fd(handle), file_fd, &position, length);
  if (n < 0) {
    NetError e = LastError();
    if (e == NetError::kWouldBlock) NoteSendBlocked(handle);
    return e;
  }
  *sent = static_cast<size_t>(n);
  return NetError::kOk;
}

NetError SendTo(SocketHandle handle, const void* data, size_t length, Endpoint to, size_t* sent) {
  SockAddr sa = ToSockaddr(to);
  ssize_t n = ::sendto(Fd(handle), data, length, MSG_NOSIGNAL, sa.get(), sa.length);
  if (n < 0) {
    NetError e = LastError();
    if (e == NetError::kWouldBlock) NoteSendBlocked(handle);
    return e;
  }
  *sent = static_cast<size_t>(n);
  return NetError::kOk;
}

NetError ReceiveFrom(SocketHandle handle, void* buffer, size_t size, Endpoint* from,
                     size_t* received) {
  SockAddr sa;
  ssize_t n = ::recvfrom(Fd(handle), buffer, size, 0, sa.get(), &sa.length);
  // Any datagram taken, even an empty one, counts as a completed call; sa.length goes in as the
  // room and comes back as the sender's address size, and from may be null.
  NoteReceiveCall(handle, n >= 0);
  if (n < 0) return LastError();
  *received = static_cast<size_t>(n);
  if (from) *from = FromSockaddr(sa.storage);
  return NetError::kOk;
}

NetError Shutdown(SocketHandle handle, ShutdownHow how) {
  int h = how == ShutdownHow::kReceive ? SHUT_RD : how == ShutdownHow::kSend ? SHUT_WR : SHUT_RDWR;
  return ::shutdown(Fd(handle), h) == 0 ? NetError::kOk : LastError();
}

NetError GetLocalEndpoint(SocketHandle handle, Endpoint* local) {
  SockAddr sa;
  if (::getsockname(Fd(handle), sa.get(), &sa.length) != 0) return LastError();
  *local = FromSockaddr(sa.storage);
  return NetError::kOk;
}

NetError GetPeerEndpoint(SocketHandle handle, Endpoint* peer) {
  SockAddr sa;
  if (::getpeername(Fd(handle), sa.get(), &sa.length) != 0) return LastError();
  *peer = FromSockaddr(sa.storage);
  return NetError::kOk;
}

NetError TakeSocketError(SocketHandle handle) {
  int err = 0;
  socklen_t len = sizeof err;
  // Reading SO_ERROR also clears it, so a second call returns kOk unless a new error has arrived.
  if (::getsockopt(Fd(handle), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return LastError();
  return NetErrorFromErrno(err);
}

NetError IsListening(SocketHandle handle, bool* listening) {
  int v = 0;
  socklen_t len = sizeof v;
  if (::getsockopt(Fd(handle), SOL_SOCKET, SO_ACCEPTCONN, &v, &len) != 0) return LastError();
  *listening = v != 0;
  return NetError::kOk;
}

std::string HostName() {
  char name[256] = {};
  // One byte is held back and the buffer starts zeroed, so the name stays terminated even if
  // gethostname cuts it without a NUL.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::vector<uint32_t> LocalAddresses() {
  std::vector<uint32_t> result;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return result;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    // Only IPv4 addresses of interfaces that are up are kept, in host byte order; loopback counts
    // too, since only IFF_UP is checked. A failing getifaddrs gives an empty list.
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    if (!(it->ifa_flags & IFF_UP)) continue;
    result.push_back(ntohl(reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr));
  }
  ::freeifaddrs(list);
  return result;
}

std::string StackDescription() {
  return "Linux TCP/IP sockets (epoll)";
}

uint32_t MaxSockets() {
  // Computed once, on the first call, under the language's thread-safe static initialisation. The
  // soft limit is raised to the hard one and re-read, so a refused setrlimit leaves what holds.
  // Example: soft 1024 with hard 524288 gives 524288; larger values clamp to 0xffffffff, and a
  // failing getrlimit gives 1024.
  static uint32_t max = [] {
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return uint32_t{1024};
    if (rl.rlim_cur < rl.rlim_max) {
      rl.rlim_cur = rl.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &rl);
      ::getrlimit(RLIMIT_NOFILE, &rl);
    }
    return rl.rlim_cur > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(rl.rlim_cur);
  }();
  return max;
}

}  // namespace tovrik::platform
