/*
 * Turns epoll readiness of selected sockets into posted window messages, one event at a time.
 * SelectSocketEvents keeps one SelectedSocket per descriptor in a process-wide registry and gives
 * it to the main loop as its handler. OnFdReady maps epoll bits to events. Offer posts an event
 * only while it is armed, disarming it, and otherwise records it as pending. The Note functions
 * re-arm an event after the call that consumes it and post a pending one at once. While a connect
 * is in progress, only its result is reported.
 */
#include "platform/socket_events.h"

#include <sys/epoll.h>

#include <memory>
#include <unordered_map>

namespace tovrik::platform {

namespace {

// One selected socket: what it asked for and which events may be posted now.
class SelectedSocket final : public FdHandler {
 public:
  SelectedSocket(SocketHandle handle, EventLoop* loop) : handle_(handle), loop_(loop) {}

  void Select(WindowHandle window, uint32_t message, uint32_t events) {
    window_ = window;
    message_ = message;
    events_ = events;
    // Only read, accept and write are gated by arming; connect and close go straight to Post. A
    // re-select resets the arming but keeps the pending bits.
    armed_ = events & (kFdRead | kFdAccept | kFdWrite);
  }

  void OnFdReady(uint32_t ep) override;
  void ReEnable(uint32_t event, bool post_now);
  void ConnectStarted() { connecting_ = true; }
  void ClearWritePending() { pending_ &= ~kFdWrite; }

 private:
  void Post(uint32_t event, NetError error) {
    // An event that is not selected is dropped here, even when it is armed.
    if (events_ & event)
      loop_->PostUnbounded(window_, message_, handle_, MakeSelectLParam(event, error));
  }
  // Posts an event when armed, otherwise remembers it for the re-enable.
  void Offer(uint32_t event) {
    if (armed_ & event) {
      armed_ &= ~event;
      pending_ &= ~event;
      Post(event, NetError::kOk);
    } else {
      // The pending bit survives until the event is offered while armed, for example by ReEnable.
      pending_ |= event;
    }
  }

  SocketHandle handle_;
  EventLoop* loop_;
  WindowHandle window_ = kNoWindow;
  uint32_t message_ = 0;
  uint32_t events_ = 0;
  uint32_t armed_ = 0;
  uint32_t pending_ = 0;
  bool connecting_ = false;
  bool close_posted_ = false;
};

void SelectedSocket::OnFdReady(uint32_t ep) {
  NetError error = NetError::kOk;
  if (ep & (EPOLLERR | EPOLLHUP)) error = TakeSocketError(handle_);
  if (connecting_) {
    // Until the connect finishes, input readiness is ignored; only writability or an error ends
    // the wait.
    if (!(ep & (EPOLLOUT | EPOLLERR | EPOLLHUP))) return;
    connecting_ = false;
    Post(kFdConnect, error);
    if (error != NetError::kOk) return;
    armed_ |= kFdRead;
    // A successful connect is followed at once by a write event, provided write was armed by
    // Select.
    Offer(kFdWrite);
    armed_ |= kFdWrite;
    return;
  }
  // A listening socket never gets a close event, and close_posted_ limits close to one post for
  // the socket's life.
  const bool hang_up =
      (ep & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) && !close_posted_ && !(events_ & kFdAccept);
  // A broken connection's error was just taken from the socket, so a read
  // running before the close event would see a plain end of the stream and
  // take a reset for an orderly close: the close event goes first then. An
  // orderly close comes after the read, which drains what is buffered.
  if (hang_up && error != NetError::kOk) {
    close_posted_ = true;
    Post(kFdClose, error);
  }
  // On a listening socket, input readiness means a waiting connection, so it is offered as accept
  // instead of read.
  if (ep & EPOLLIN) Offer((events_ & kFdAccept) ? kFdAccept : kFdRead);
  if (ep & EPOLLOUT) Offer(kFdWrite);
  if (hang_up && !close_posted_) {
    close_posted_ = true;
    Post(kFdClose, error);
  }
}

void SelectedSocket::ReEnable(uint32_t event, bool post_now) {
  armed_ |= event;
  // With post_now false and nothing pending, the event is only armed and waits for the next
  // readiness.
  if (post_now || (pending_ & event)) Offer(event);
}

std::unordered_map<int, std::unique_ptr<SelectedSocket>>& Registry() {
  static std::unordered_map<int, std::unique_ptr<SelectedSocket>> registry;
  return registry;
}

SelectedSocket* Find(SocketHandle handle) {
  auto& reg = Registry();
  // The descriptor sits in the low 32 bits of the handle; the registry is keyed by that descriptor
  // alone, as in SelectSocketEvents.
  auto it = reg.find(static_cast<int>(handle & 0xffffffffu));
  return it == reg.end() ? nullptr : it->second.get();
}

}  // namespace

bool SelectSocketEvents(SocketHandle handle, WindowHandle window, uint32_t message,
                        uint32_t events) {
  int fd = static_cast<int>(handle & 0xffffffffu);
  auto& reg = Registry();
  EventLoop* loop = EventLoop::Main();
  if (events == 0) {
    // Deselecting an unknown descriptor still succeeds; the loop unwatches only a descriptor that
    // was registered.
    if (reg.erase(fd) && loop) loop->UnwatchFd(fd);
    return true;
  }
  if (loop == nullptr) return false;
  auto it = reg.find(fd);
  if (it == reg.end()) {
    auto sock = std::make_unique<SelectedSocket>(handle, loop);
    sock->Select(window, message, events);
    // The loop registration comes before the registry takes ownership; on failure the new object
    // is destroyed and nothing is registered.
    if (!loop->WatchFd(fd, sock.get())) return false;
    reg.emplace(fd, std::move(sock));
    return true;
  }
  // Re-selecting keeps the loop registration and the connect and close state, and replaces only
  // the target and the event set.
  it->second->Select(window, message, events);
  return true;
}

void NoteReceiveCall(SocketHandle handle, bool maybe_more) {
  if (SelectedSocket* s = Find(handle)) s->ReEnable(kFdRead, maybe_more);
}

void NoteAcceptCall(SocketHandle handle, bool accepted) {
  if (SelectedSocket* s = Find(handle)) s->ReEnable(kFdAccept, accepted);
}

void NoteSendBlocked(SocketHandle handle) {
  if (SelectedSocket* s = Find(handle)) s->ReEnable(kFdWrite, false);
}

void NoteConnectStarted(SocketHandle handle) {
  if (SelectedSocket* s = Find(handle)) s->ConnectStarted();
}

const char* SocketEventName(uint32_t event) {
  switch (event) {
    case kFdRead:
      return "FD_READ";
    case kFdWrite:
      return "FD_WRITE";
    case kFdOob:
      return "FD_OOB";
    case kFdAccept:
      return "FD_ACCEPT";
    case kFdConnect:
      return "FD_CONNECT";
    case kFdClose:
      return "FD_CLOSE";
    default:
      return "<<INVALID>>";
  }
}

}  // namespace tovrik::platform
