#include "console/web/event_streams.h"

namespace tovrik {

std::string FormatSseEvent(std::string_view name, std::string_view data) {
  std::string text;
  text.reserve(name.size() + data.size() + 16);
  text.append("event: ").append(name).append("\ndata: ").append(data).append("\n\n");
  return text;
}

std::optional<EventStreams::StreamId> EventStreams::Open(std::string csrf) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_ || streams_.size() >= kMaxStreams) return std::nullopt;
  StreamId id = next_id_++;
  streams_[id].csrf = std::move(csrf);
  return id;
}

EventStreams::Batch EventStreams::Take(StreamId id, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto has_something = [&] {
    auto it = streams_.find(id);
    return it == streams_.end() || !it->second.queue.empty() || ended_;
  };
  changed_.wait_for(lock, timeout, has_something);
  Batch batch;
  auto it = streams_.find(id);
  if (it == streams_.end()) {
    batch.ended = true;
    return batch;
  }
  batch.text.swap(it->second.queue);
  batch.ended = ended_;
  return batch;
}

void EventStreams::Release(StreamId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.erase(id);
  changed_.notify_all();
}

void EventStreams::Publish(const std::string& event) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return;
  bool queued = false;
  for (auto& [id, stream] : streams_) {
    if (!stream.started || stream.overflowed) continue;
    if (stream.queue.size() + event.size() > kMaxQueuedBytes) {
      stream.queue.clear();
      stream.queue.shrink_to_fit();
      stream.overflowed = true;
      continue;
    }
    stream.queue.append(event);
    queued = true;
  }
  if (queued) changed_.notify_all();
}

bool EventStreams::Start(StreamId id, std::string first_event) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(id);
  if (it == streams_.end() || ended_) return false;
  it->second.queue = std::move(first_event);
  it->second.started = true;
  it->second.overflowed = false;
  changed_.notify_all();
  return true;
}

std::vector<std::pair<EventStreams::StreamId, std::string>> EventStreams::Overflowed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<StreamId, std::string>> result;
  for (const auto& [id, stream] : streams_)
    if (stream.overflowed) result.emplace_back(id, stream.csrf);
  return result;
}

std::vector<std::pair<EventStreams::StreamId, std::string>> EventStreams::Started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<StreamId, std::string>> result;
  for (const auto& [id, stream] : streams_)
    if (stream.started) result.emplace_back(id, stream.csrf);
  return result;
}

std::optional<std::string> EventStreams::CsrfOf(StreamId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(id);
  if (it == streams_.end()) return std::nullopt;
  return it->second.csrf;
}

size_t EventStreams::started_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  for (const auto& [id, stream] : streams_) count += stream.started ? 1 : 0;
  return count;
}

void EventStreams::EndAll(const std::string& last_event) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return;
  // The last event goes out even to a stream whose queue is full.
  for (auto& [id, stream] : streams_) {
    if (stream.overflowed) stream.queue.clear();
    stream.queue.append(last_event);
  }
  ended_ = true;
  changed_.notify_all();
}

bool EventStreams::WaitUntilAllReleased(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return streams_.empty(); });
}

}  // namespace tovrik
