// Thin wrappers over the host's socket calls, IPv4 and IPv6. Every call reports a
// `NetError` instead of errno, and the calls that the readiness model
// depends on (recv, accept, send) re-enable their event as a message-based
// socket stack would (see socket_events.h).
//
// A `SocketHandle` names one socket for its whole life: the descriptor in the
// low 32 bits and a serial number above it, so a message about a closed
// socket never reaches a later socket that reuses the descriptor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/dotted_address.h"
#include "util/ip_address.h"

namespace tovrik::platform {

using SocketHandle = uint64_t;
constexpr SocketHandle kInvalidSocket = ~uint64_t{0};

enum class NetError : uint16_t {
  kOk = 0,
  kWouldBlock,
  kNetDown,
  kAddrInUse,
  kNotSocket,
  kNoBuffers,
  kInvalid,
  kHostNotFound,
  kConnRefused,
  kTimedOut,
  kConnAborted,
  kNotConnected,
  kConnReset,
  kMessageSize,
  kAddrNotAvail,
  kInProgress,
  kAccessDenied,
  kOther,
};

// The stack's standard name of an error ("OK" for none).
const char* NetErrorName(NetError error);
NetError NetErrorFromErrno(int err);

// An endpoint: an IPv4 address in host byte order, or with `v6` the IPv6
// address in `address6`. An IPv4 peer of a dual-stack socket is reported as
// an IPv4 endpoint, never as its mapped IPv6 form.
struct Endpoint {
  uint32_t address = 0;
  uint16_t port = 0;
  bool v6 = false;
  Ipv6Bytes address6{};
};

enum class SocketKind { kStream, kDatagram };
enum class AddressFamily { kIpv4, kIpv6 };

inline AddressFamily FamilyOf(const Endpoint& e) {
  return e.v6 ? AddressFamily::kIpv6 : AddressFamily::kIpv4;
}
// The endpoint of an address text (dotted IPv4 of at most three digits a
// number, or IPv6 text; a mapped IPv6 address reads as its IPv4 address).
std::optional<Endpoint> EndpointFromText(std::string_view address, uint16_t port);
// The address of `e` as CanonicalAddressText shows it.
std::string EndpointAddressText(const Endpoint& e);
// The unspecified address (0.0.0.0 or ::).
bool IsUnspecified(const Endpoint& e);

// An IPv4 socket.
NetError CreateSocket(SocketKind kind, SocketHandle* handle);
NetError CreateSocket(SocketKind kind, AddressFamily family, SocketHandle* handle);
// An IPv6 socket that also takes IPv4 peers (IPV6_V6ONLY off).
NetError SetDualStack(SocketHandle handle);
NetError CloseSocket(SocketHandle handle);
NetError SetNonBlocking(SocketHandle handle);
NetError SetReuseAddress(SocketHandle handle, bool on);
NetError SetLinger(SocketHandle handle, bool on, int seconds);
NetError SetIntOption(SocketHandle handle, int level_option, int value);
NetError Bind(SocketHandle handle, Endpoint local);
NetError Listen(SocketHandle handle, int backlog);
NetError Accept(SocketHandle listener, SocketHandle* accepted);
NetError Connect(SocketHandle handle, Endpoint remote);
NetError Send(SocketHandle handle, const void* data, size_t length, size_t* sent);
NetError Receive(SocketHandle handle, void* buffer, size_t size, size_t* received);
// Moves up to `size` bytes that have arrived on a TCP socket into the pipe
// `pipe_fd` (pipe.h) without copying them through the process. *moved is 0
// when the peer closed; kWouldBlock when nothing has arrived (or the pipe
// is full).
NetError ReceiveToPipe(SocketHandle handle, int pipe_fd, size_t size, size_t* moved);
// Whether bytes have arrived on a TCP socket that no read has taken yet.
bool HasUnreadBytes(SocketHandle handle);
// Sends up to `length` bytes of the open file `file_fd` from `offset` without
// copying them through the process; the file position does not move. *sent
// is 0 when the file ends at `offset` (it may have been cut meanwhile).
NetError SendFile(SocketHandle handle, int file_fd, int64_t offset, size_t length, size_t* sent);
NetError SendTo(SocketHandle handle, const void* data, size_t length, Endpoint to, size_t* sent);
NetError ReceiveFrom(SocketHandle handle, void* buffer, size_t size, Endpoint* from,
                     size_t* received);
enum class ShutdownHow { kReceive, kSend, kBoth };
NetError Shutdown(SocketHandle handle, ShutdownHow how);
NetError GetLocalEndpoint(SocketHandle handle, Endpoint* local);
NetError GetPeerEndpoint(SocketHandle handle, Endpoint* peer);
// The pending error of the socket (and clears it).
NetError TakeSocketError(SocketHandle handle);
// Whether the socket is (still) in the listening state.
NetError IsListening(SocketHandle handle, bool* listening);

// Socket options applied to new connections (values below 0 leave the
// system default).
enum SocketOption : int {
  kOptKeepAlive = 1,
  kOptOobInline = 2,
  kOptNoDelay = 3,
  kOptSendBuffer = 4,
  kOptReceiveBuffer = 5,
  kOptNotSentLowat = 6,  // TCP: unsent bytes below which the socket counts as writable
};

// This host's name and the IPv4 addresses of every local interface.
std::string HostName();
std::vector<uint32_t> LocalAddresses();

// Description of the socket stack and the maximum number of sockets (the
// process's open-file limit, raised to the hard limit once).
std::string StackDescription();
uint32_t MaxSockets();

}  // namespace tovrik::platform
