// The live event streams of the web console (Server-Sent Events). The main
// thread publishes events; each stream's HTTP thread takes what has queued
// for it and writes it to its client. Only this object's own mutex is taken
// on either side, so an HTTP thread never waits for the server.
//
// At most kMaxStreams streams are open at once. A stream's queue holds at
// most kMaxQueuedBytes: a client too slow to keep up loses its queue and is
// marked for a fresh "state" event instead, so memory stays bounded.
//
// A stream starts receiving published events only once the main thread has
// started it with its first event (the full state), so nothing published
// before that state was taken is sent twice.
//
// Thread rules: Open, Take and Release from HTTP threads; Publish, Start,
// Overflowed, EndAll from the main thread; all members are thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

// One event in the text/event-stream format: "event: <name>", one "data:"
// line (`data` must hold no line break) and an empty line.
std::string FormatSseEvent(std::string_view name, std::string_view data);

class EventStreams {
 public:
  static constexpr size_t kMaxStreams = 16;
  static constexpr size_t kMaxQueuedBytes = 256 * 1024;

  using StreamId = uint64_t;

  struct Batch {
    std::string text;    // events to write, in order; empty after a time-out
    bool ended = false;  // the stream is over once `text` is written
  };

  // --- HTTP threads ---
  // A new stream for a session with CSRF token `csrf`; none when kMaxStreams
  // are open or the streams have ended.
  std::optional<StreamId> Open(std::string csrf);
  // Waits up to `timeout` for events of `id`.
  Batch Take(StreamId id, std::chrono::milliseconds timeout);
  // The stream's client is gone (or the stream is over): frees its place.
  void Release(StreamId id);

  // --- Main thread ---
  // Queues `event` for every started stream.
  void Publish(const std::string& event);
  // Replaces the queue of `id` with `first_event` and starts it; false when
  // the stream is gone.
  bool Start(StreamId id, std::string first_event);
  // Started streams whose queue overflowed, with their CSRF tokens: each
  // needs Start again with a fresh state.
  std::vector<std::pair<StreamId, std::string>> Overflowed() const;
  // Started streams with their CSRF tokens.
  std::vector<std::pair<StreamId, std::string>> Started() const;
  // The CSRF token of `id`, if it is open.
  std::optional<std::string> CsrfOf(StreamId id) const;
  size_t started_count() const;

  // Sends `last_event` to every stream and ends each once it is written;
  // Open refuses from now on.
  void EndAll(const std::string& last_event);
  // Waits up to `timeout` until every stream has been released.
  bool WaitUntilAllReleased(std::chrono::milliseconds timeout);

 private:
  struct Stream {
    std::string csrf;
    std::string queue;
    bool started = false;
    bool overflowed = false;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<StreamId, Stream> streams_;
  StreamId next_id_ = 1;
  bool ended_ = false;
};

}  // namespace tovrik
