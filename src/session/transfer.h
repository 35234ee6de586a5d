// Transfer: the file or listing a session moves over its data connection:
// the physical path, the open file, the block buffer, the restart offset,
// the byte counts and the start time the rate and the progress replies are
// computed from. It moves one block (or one block of listing lines, or one
// listing line) per call and reports how that went; what a transfer's end means (log line,
// counters, hook events, closing reply) is the session's business.
//
// Invariants: the buffer exists from its first use until End(); `buffered()` bytes
// of it are in flight (handed to the socket, or received but not written);
// `bytes()` counts only what was moved completely.
//
// Owned by its session; main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/global_settings.h"
#include "platform/files/file.h"
#include "platform/pipe.h"

namespace tovrik {

class RWinSocket;

class Transfer {
 public:
  // The block buffer: a download block read and sent, an upload block
  // received and written (kReceiveBlock of it), a block of listing lines.
  static constexpr size_t kBufferSize = 256 * 1024;
  // An upload block: the quota is checked per block of this size, counted
  // from the start of the upload, so a refusal comes where it always has.
  // The data is read in larger pieces (whatever has arrived, up to the
  // buffer) and written in whole blocks; a part block waits at the start of
  // the buffer for the next read.
  static constexpr size_t kReceiveBlock = 32768;
  // A download block sent straight from the file (no buffer): the counts
  // and the progress move at the end of each block.
  static constexpr int64_t kFileBlock = 1024 * 1024;
  // Every download block while progress replies are on, either way: the
  // replies report the counts of whole blocks, and on a slow connection
  // larger blocks would leave seconds without one.
  static constexpr size_t kProgressBlock = 32768;
  // The pipe an upload goes through when it is moved without a copy: it
  // holds what the socket has, up to this, until it is written.
  static constexpr size_t kPipeSize = 1024 * 1024;
  // ... and is written once this much has come (or the upload ended).
  static constexpr int64_t kPipeWriteMin = 64 * 1024;
  // A listing line is sent at most this long, plus CR LF.
  static constexpr size_t kListingLineMax = 500;

  enum class Step {
    kMoved,        // a block or line is on its way; wait for the next event
    kDone,         // nothing left to send, or the peer closed an upload
    kFileError,    // the file could not be read or written
    kSocketError,  // the data connection failed
  };

  const std::string& path() const { return path_; }
  std::string* mutable_path() { return &path_; }
  void set_path(std::string path) { path_ = std::move(path); }

  // REST: where the next RETR or STOR starts.
  int64_t restart_offset() const { return restart_offset_; }
  void set_restart_offset(int64_t offset) { restart_offset_ = offset < 0 ? 0 : offset; }
  // Where the running transfer started (the offset OpenFile used).
  int64_t restart_used() const { return restart_used_; }

  // Opens path() for reading ('r'), writing ('w', truncated unless
  // restarted) or appending ('a'), positioned at the restart offset; device
  // names ("COM1:") open the device. The restart offset is used up either
  // way. False when the file cannot be opened.
  bool OpenFile(char mode, UploadOpenMode upload_mode);
  void CloseFile();
  bool file_created() const { return file_.created(); }
  // The open file is a regular file (not a device): it can be handed to
  // the kernel for a zero-copy send.
  bool regular_file() const { return regular_file_; }
  // The open file is a device ("COM1:"), not a file of the file system.
  bool device() const { return device_; }

  // A file transfer starts at `now_ms`: a fresh buffer and zero counts.
  void Begin(int64_t now_ms);
  // A listing starts at `now_ms`: zero counts, no buffer.
  void BeginListing(int64_t now_ms);
  // The data connection came up: counting starts from zero.
  void ResetCounts() { bytes_ = buffered_ = received_ = 0; }
  // Counts what is in flight as moved and frees the buffer.
  void End();
  // Frees the buffer; what was in flight is not counted.
  void ReleaseBuffer() {
    buffered_ = received_ = 0;
    FreeBuffers();
  }
  // Milliseconds since Begin, plus the 10 ms the rate texts and hook
  // records have always added.
  int64_t ElapsedMs(int64_t now_ms) const { return now_ms - start_ms_ + 10; }

  int64_t bytes() const { return bytes_; }
  // The size of the file being sent (0 when unknown or not a download).
  int64_t file_size() const { return file_size_; }
  void set_file_size(int64_t size) { file_size_ = size; }
  int64_t buffered() const { return buffered_ + received_; }
  // True when the bytes moved and buffered differ from the last call's,
  // which are kept for the next (the progress ticks).
  bool TakeProgress();
  int64_t progress_bytes() const { return progress_bytes_; }
  // TYPE: ASCII (the default) or binary; the data moves unchanged either way.
  bool ascii() const { return ascii_; }
  void set_ascii(bool ascii) { ascii_ = ascii; }
  // SITE SET TRANSFERPROGRESS: progress replies during transfers.
  bool progress_replies() const { return progress_replies_; }
  void set_progress_replies(bool on) { progress_replies_ = on; }

  // Download: counts the block the socket took and sends the next one;
  // with `zero_copy` (a regular file only) straight from the file, else
  // read into the buffer and sent from there.
  Step SendNextBlock(RWinSocket& data, bool zero_copy = false);
  // Listing: sends the next queued line.
  Step SendNextListingLine(RWinSocket& data);
  std::deque<std::string>& listing_lines() { return listing_lines_; }
  // Listing in blocks: the lines to send (shared with the directory cache,
  // never copied), then each call counts the block the socket took and
  // packs the next lines, each cut at kListingLineMax and ended by CR LF.
  using Lines = std::vector<std::string>;
  void SetListing(std::shared_ptr<const Lines> lines);
  Step SendNextListingBlock(RWinSocket& data);
  // Upload: asks the socket for what has arrived, up to the room the
  // buffer has after the bytes held from the last read. With `zero_copy`
  // (decided by the first call of a transfer; a file, not a device) the
  // bytes wait in a pipe instead and go to the file without a copy through
  // the process; every block must then be written before the next call.
  Step ReceiveNextBlock(RWinSocket& data, bool zero_copy = false);
  bool receiving_through_pipe() const { return receive_ == Receive::kPipe; }
  // Upload: the read that just ended joins the bytes held.
  void TakeReceived() {
    buffered_ += received_;
    received_ = 0;
  }
  // Upload: offers the held bytes to `allow` block by block, in order (a
  // part block only when `whole_only` is off, or at the end), and writes the
  // blocks it allows with one call; a part block left over stays held for
  // the next read. `*allowed` says how many bytes were allowed. After a
  // refusal or a failed write only the block that failed stays in flight,
  // which is what an upload ending there has always counted.
  enum class Written { kOk, kRefused, kFileError };
  Written WriteBlocks(bool whole_only, const std::function<bool(int64_t)>& allow, int64_t* allowed);

 private:
  char* Buffer();
  void FreeBuffers();

  std::string path_;
  platform::File file_;
  std::unique_ptr<char[]> buffer_;
  platform::Pipe pipe_;
  enum class Receive { kUndecided, kBuffer, kPipe } receive_ = Receive::kUndecided;
  int64_t buffered_ = 0;
  int64_t received_ = 0;  // the upload read in flight, counted by the socket
  int64_t bytes_ = 0;
  int64_t file_size_ = 0;
  int64_t progress_bytes_ = 0;
  int64_t start_ms_ = 0;
  int64_t restart_offset_ = 0;
  int64_t restart_used_ = 0;
  bool progress_replies_ = false;
  bool ascii_ = true;
  std::deque<std::string> listing_lines_;
  std::shared_ptr<const Lines> listing_;
  size_t listing_next_ = 0;
  bool regular_file_ = false;
  bool device_ = false;
  int64_t file_offset_ = 0;      // where the next download block starts
  int64_t file_end_ = 0;         // the regular file's size when last looked at
  int64_t unseen_sent_ = 0;      // sent from the file, not yet passed by its position
  bool file_block_out_ = false;  // the block in flight goes straight from the file
};

}  // namespace tovrik
