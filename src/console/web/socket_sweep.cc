/*
 * Ends the connected sockets on one local port. It walks this process's descriptors in
 * /proc/self/fd and tests each with fstat, getsockname and getpeername, then shuts down the
 * matches.
 */
#include "console/web/socket_sweep.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace tovrik {

namespace {

uint16_t PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return 0;
}

bool IsConnectionOnPort(int fd, uint16_t port) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return false;
  if (PortOf(local) != port) return false;
  sockaddr_storage peer{};
  length = sizeof peer;
  // A listening socket has the same local port but no peer, so getpeername fails and the listener
  // is left alone.
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

}  // namespace

int ShutdownConnectionsOnPort(uint16_t port) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return 0;
  int count = 0;
  int own = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    // Entries that are not whole numbers, such as "." and "..", are skipped, and so is the
    // descriptor that opendir holds for this listing.
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    // shutdown does not close the descriptor. The thread owning the connection sees the stream end
    // and closes it itself.
    if (IsConnectionOnPort(static_cast<int>(fd), port) &&
        shutdown(static_cast<int>(fd), SHUT_RDWR) == 0) {
      ++count;
    }
  }
  closedir(dir);
  return count;
}

}  // namespace tovrik
