// The socket options the server's settings ask for on every control and
// data connection (SocketOOBInline, SocketKeepAlive, SocketNoNagle,
// SocketSendBuffer, SocketReceiveBuffer); an option left at -1 keeps the
// stack's default.
#pragma once

namespace tovrik {

class RWinSocket;

void ApplyServerSocketOptions(RWinSocket& socket);

// The same for a data connection, plus its not-sent low-water mark
// (SocketNotSentLowat).
void ApplyDataSocketOptions(RWinSocket& socket);

}  // namespace tovrik
