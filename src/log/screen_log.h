// The screen log: the text the console's log window shows, kept here as a
// model so that the console only displays it. The window holds at most 15000
// characters; room is made by dropping the oldest lines ten at a time, so
// that a full window is not trimmed again on every append. Lines are stored
// with CR LF, as the window shows them.
//
// Every line appended is also written to standard output (one line each,
// flushed at once), so a run in the foreground or under the service manager
// shows the log even without a console.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tovrik {

class ScreenLog {
 public:
  static constexpr size_t kCapacity = 15000;
  static constexpr size_t kReserve = 10;  // kept free beyond the new line
  static constexpr int kTrimLines = 10;

  // Called after a line has been added to the window, with the line.
  using Observer = std::function<void(std::string_view line)>;

  explicit ScreenLog(bool echo_to_stdout = true) : echo_(echo_to_stdout) {}

  // Adds `line` (without line end). A line too long ever to fit (its length
  // plus kReserve reaches kCapacity) is not kept in the window, but is still
  // echoed to standard output.
  void Append(std::string_view line);
  // Empties the window (the console's Clear command).
  void Clear() {
    dropped_ = appended_;
    text_.clear();
  }

  const std::string& text() const { return text_; }
  // Positions in the stream of everything ever kept in the window (lines
  // with their CR LF): the window holds the characters from dropped() up to
  // appended(). A view that remembers appended() can later tell what was
  // added since and whether older text it showed has gone.
  uint64_t appended() const { return appended_; }
  uint64_t dropped() const { return dropped_; }
  void SetObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  void DropOldestLines();

  std::string text_;
  uint64_t appended_ = 0;
  uint64_t dropped_ = 0;
  bool echo_;
  Observer observer_;
};

}  // namespace tovrik
