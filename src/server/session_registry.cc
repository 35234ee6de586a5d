#include "server/session_registry.h"

#include "server/server_state.h"
#include "socket/rwin_socket.h"
#include "util/ascii_case.h"

namespace tovrik {

SessionRegistry& SessionRegistry::Get() {
  static SessionRegistry registry;
  return registry;
}

void SessionRegistry::Add(std::unique_ptr<ServerSession> session) {
  uint32_t number = session->number();
  sessions_.push_back(std::move(session));
  by_number_[number] = std::prev(sessions_.end());
  if (Server().set_title) Server().set_title(size());
  NotifySessionChange(kNoticeSessionCreated, number);
}

void SessionRegistry::Destroy(uint32_t number) {
  auto it = by_number_.find(number);
  if (it == by_number_.end()) return;
  List::iterator pos = it->second;
  by_number_.erase(it);
  // The destructor may still unregister its sockets, so the list entry goes
  // only after it ran.
  std::unique_ptr<ServerSession> doomed = std::move(*pos);
  doomed.reset();
  sessions_.erase(pos);
  if (Server().set_title) Server().set_title(size());
  NotifySessionChange(kNoticeSessionDestroyed, number);
  if (sessions_.empty() && Server().exit_pending && Server().request_exit) Server().request_exit();
}

void SessionRegistry::DestroyAll() {
  while (!sessions_.empty()) Destroy(sessions_.front()->number());
}

void SessionRegistry::RegisterSocket(uint32_t socket_id, ServerSession* session) {
  by_socket_[socket_id] = session;
}

void SessionRegistry::UnregisterSocket(uint32_t socket_id) {
  by_socket_.erase(socket_id);
}

ServerSession* SessionRegistry::FindBySocket(uint32_t socket_id) const {
  auto it = by_socket_.find(socket_id);
  return it == by_socket_.end() ? nullptr : it->second;
}

ServerSession* SessionRegistry::FindByNumber(uint32_t number) const {
  auto it = by_number_.find(number);
  return it == by_number_.end() ? nullptr : it->second->get();
}

int SessionRegistry::CountSessions(std::string_view user, uint32_t local) const {
  int count = 0;
  for (const auto& s : sessions_) {
    if (local != 0 && s->local_address() != local) continue;
    const std::string& name = s->user_name();
    if (!user.empty() && !EqualsIgnoringCase(name, user)) continue;
    ++count;
  }
  return count;
}

int SessionRegistry::CountFromClient(std::string_view user, std::string_view client) const {
  int count = 0;
  for (const auto& s : sessions_) {
    const std::string& name = s->user_name();
    if (s->client_address() == client && EqualsIgnoringCase(name, user)) ++count;
  }
  return count;
}

std::vector<uint32_t> SessionRegistry::SessionNumbers(size_t capacity) const {
  std::vector<uint32_t> numbers;
  for (const auto& s : sessions_) {
    if (numbers.size() >= capacity) break;
    numbers.push_back(s->number());
  }
  return numbers;
}

void SessionRegistry::UpdateStatusBar() const {
  const ServerState& st = Server();
  if (!st.status_update) return;
  const ServerCounters& c = st.counters;
  st.status_update(kStatusUsers, c.sessions, c.anonymous_sessions);
  st.status_update(kStatusTransfers, c.uploads_in_progress + c.downloads_in_progress, 0);
  int64_t sum = 0;
  for (int64_t v : RWinSocket::ThroughputHistory()) sum += v;
  st.status_update(kStatusThroughput, sum / 8, 0);
  st.status_update(kStatusSockets, RWinSocket::LiveCount(), 0);
}

}  // namespace tovrik
