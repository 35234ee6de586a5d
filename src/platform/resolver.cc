/*
 * Runs blocking name lookups on at most four detached worker threads. StartLookup queues a Job and
 * returns its request number; a worker resolves it outside the lock, stores an Answer and posts
 * the window's message through the event loop, after which TakeLookupResult hands the text over
 * once. One mutex guards the queue, the answers and the counters.
 */
#include "platform/resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "util/dotted_address.h"

namespace tovrik::platform {

namespace {

constexpr size_t kWorkers = 4;

struct Job {
  LookupRequest request;
  WindowHandle window;
  uint32_t message;
  std::string text;
  bool reverse;
  EventLoop* loop;
};

struct Answer {
  std::string text;
  NetError error = NetError::kOk;
  bool done = false;
  bool cancelled = false;
};

// Reverse lookups take IPv4 or IPv6 text and demand a name (NI_NAMEREQD), so an address without
// one fails instead of echoing its numbers; forward lookups ask for IPv4 only and return the first
// address as dotted text. EAI_AGAIN becomes kTimedOut, any other failure kHostNotFound.
NetError SystemResolve(const std::string& text, bool reverse, std::string* answer) {
  if (reverse) {
    // A client address is dotted IPv4 or IPv6 text.
    sockaddr_storage storage{};
    socklen_t length = sizeof(sockaddr_in);
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, text.c_str(), &in->sin_addr) == 1) {
      in->sin_family = AF_INET;
    } else if (::inet_pton(AF_INET6, text.c_str(), &in6->sin6_addr) == 1) {
      in6->sin6_family = AF_INET6;
      length = sizeof(sockaddr_in6);
    } else {
      return NetError::kHostNotFound;
    }
    char host[NI_MAXHOST];
    int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&storage), length, host, sizeof host,
                           nullptr, 0, NI_NAMEREQD);
    if (rc != 0) return rc == EAI_AGAIN ? NetError::kTimedOut : NetError::kHostNotFound;
    *answer = host;
    return NetError::kOk;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(text.c_str(), nullptr, &hints, &list);
  if (rc != 0 || list == nullptr)
    return rc == EAI_AGAIN ? NetError::kTimedOut : NetError::kHostNotFound;
  uint32_t a = ntohl(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(list);
  *answer = FormatDottedAddress(a);
  return NetError::kOk;
}

class LookupPool {
 public:
  static LookupPool& Get() {
    static LookupPool* pool = new LookupPool;  // lives for the process; workers are detached
    return *pool;
  }

  LookupRequest Start(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Request numbers skip 0, which StartLookup returns for a lookup that never started.
    if (++next_ == 0) next_ = 1;
    job.request = next_;
    // The answer slot exists before the job is queued, so Cancel and Take find the request while
    // it still waits.
    answers_[job.request] = Answer{};
    jobs_.push_back(std::move(job));
    // A thread is added only when no worker is waiting and fewer than four exist; otherwise the
    // job waits for a worker to return to cv_.
    if (workers_ < kWorkers && idle_ == 0) {
      ++workers_;
      std::thread([this] { Work(); }).detach();
    }
    cv_.notify_one();
    return next_;
  }

  void Cancel(LookupRequest request) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = answers_.find(request);
    if (it == answers_.end()) return;
    // A finished answer is dropped at once; an unfinished one is marked, and the worker erases it
    // when its lookup returns.
    if (it->second.done)
      answers_.erase(it);
    else
      it->second.cancelled = true;
  }

  bool Take(LookupRequest request, std::string* text, NetError* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = answers_.find(request);
    // Unknown and unfinished requests answer false; a taken answer is erased, so a second Take
    // also answers false.
    if (it == answers_.end() || !it->second.done) return false;
    *text = std::move(it->second.text);
    *error = it->second.error;
    answers_.erase(it);
    return true;
  }

  void SetResolver(ResolveFunction fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    resolver_ = std::move(fn);
  }

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  std::unordered_map<LookupRequest, Answer> answers_;
  ResolveFunction resolver_;
  LookupRequest next_ = 0;
  size_t workers_ = 0;
  size_t idle_ = 0;
};

void LookupPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // idle_ counts the workers parked in the wait; Start reads it to decide whether a new thread
    // is needed.
    ++idle_;
    cv_.wait(lock, [this] { return !jobs_.empty(); });
    --idle_;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The resolver is copied under the lock, so a change through SetResolverForTesting applies to
    // the jobs picked up after it.
    ResolveFunction fn = resolver_ ? resolver_ : ResolveFunction(SystemResolve);
    lock.unlock();
    std::string answer;
    NetError error = fn(job.text, job.reverse, &answer);
    lock.lock();
    auto it = answers_.find(job.request);
    if (it == answers_.end()) continue;
    if (it->second.cancelled) {
      answers_.erase(it);
      continue;
    }
    // The message carries the request number as its first parameter and the error in the upper 16
    // bits of the second: kTimedOut, value 9, gives 0x00090000.
    it->second = Answer{answer, error, true, false};
    // The loop outlives its lookups: sockets cancel theirs before they go.
    job.loop->PostUnbounded(job.window, job.message, job.request,
                            static_cast<LParam>(static_cast<uint32_t>(error) << 16));
  }
}

}  // namespace

LookupRequest StartLookup(WindowHandle window, uint32_t message, const std::string& text,
                          bool reverse) {
  EventLoop* loop = EventLoop::Main();
  // 0 means nothing started: no main event loop, or an empty name.
  if (loop == nullptr || text.empty()) return 0;
  return LookupPool::Get().Start(Job{0, window, message, text, reverse, loop});
}

void CancelLookup(LookupRequest request) {
  LookupPool::Get().Cancel(request);
}

bool TakeLookupResult(LookupRequest request, std::string* text, NetError* error) {
  return LookupPool::Get().Take(request, text, error);
}

void SetResolverForTesting(ResolveFunction fn) {
  LookupPool::Get().SetResolver(std::move(fn));
}

}  // namespace tovrik::platform
