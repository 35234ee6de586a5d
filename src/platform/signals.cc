#include "platform/signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace tovrik::platform {

namespace {

class SignalWatcher final : public FdHandler {
 public:
  SignalWatcher(int fd, std::function<void()> cb) : fd_(fd), callback_(std::move(cb)) {}
  void OnFdReady(uint32_t) override {
    signalfd_siginfo info;
    bool got = false;
    while (::read(fd_, &info, sizeof info) == sizeof info) got = true;
    if (got) callback_();
  }

 private:
  int fd_;
  std::function<void()> callback_;
};

// Blocks the signals of `set` and delivers them through the loop; the
// watcher lives for the process, like the signal disposition it replaces.
bool WatchSignalSet(EventLoop* loop, const sigset_t& set, std::function<void()> on_signal) {
  if (::sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) return false;
  static std::vector<std::unique_ptr<SignalWatcher>> watchers;
  watchers.push_back(std::make_unique<SignalWatcher>(fd, std::move(on_signal)));
  return loop->WatchFd(fd, watchers.back().get());
}

}  // namespace

bool WatchTerminationSignals(EventLoop* loop, std::function<void()> on_signal) {
  ::signal(SIGPIPE, SIG_IGN);
  // A file-size limit makes the write fail (EFBIG) instead of killing us.
  ::signal(SIGXFSZ, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return WatchSignalSet(loop, set, std::move(on_signal));
}

bool WatchHangupSignal(EventLoop* loop, std::function<void()> on_signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  return WatchSignalSet(loop, set, std::move(on_signal));
}

}  // namespace tovrik::platform
