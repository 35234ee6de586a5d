// The list of live sessions in creation order, the map from socket ID to the
// session that owns the socket, and the queries the console and the limits
// ask of them.
//
// Main thread only. The registry owns the sessions; a session is destroyed
// only through Destroy (posted as message 1025 by whoever wants it gone).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/server_session.h"

namespace tovrik {

class SessionRegistry {
 public:
  static SessionRegistry& Get();

  void Add(std::unique_ptr<ServerSession> session);
  // Destroys the session with this number; unknown numbers are ignored.
  void Destroy(uint32_t number);
  void DestroyAll();

  void RegisterSocket(uint32_t socket_id, ServerSession* session);
  void UnregisterSocket(uint32_t socket_id);
  ServerSession* FindBySocket(uint32_t socket_id) const;
  ServerSession* FindByNumber(uint32_t number) const;

  // Sessions whose user name equals `user` (case-insensitive; empty matches
  // all) on local address `local` (0 matches all).
  int CountSessions(std::string_view user, uint32_t local) const;
  // Sessions of `user` (case-insensitive) from the client address `client`.
  int CountFromClient(std::string_view user, std::string_view client) const;
  int size() const { return static_cast<int>(sessions_.size()); }
  // Up to `capacity` session numbers in list order.
  std::vector<uint32_t> SessionNumbers(size_t capacity) const;

  // Sends the status bar fields that follow the sessions and the sockets.
  void UpdateStatusBar() const;

 private:
  using List = std::list<std::unique_ptr<ServerSession>>;
  List sessions_;
  std::unordered_map<uint32_t, List::iterator> by_number_;
  std::unordered_map<uint32_t, ServerSession*> by_socket_;
};

}  // namespace tovrik
