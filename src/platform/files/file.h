// An open file of the server: create/open with Windows dispositions and share
// modes, read, write, seek, truncate, times, close. Offsets and sizes are
// 64-bit.
//
// Opens resolve the path ignoring letter case (path_resolver.h); a name that
// does not exist is created with the case it was given. Only regular files
// open here (a directory is kIsDirectory, anything else kAccessDenied, so a
// FIFO or device node in the tree can never block the caller); devices open
// through OpenDevice (device_names.h). Write access to a read-only file is
// kAccessDenied. The share-table entry is taken before anything is truncated,
// so a refused open leaves the file untouched.
//
// Ownership: a File owns its descriptor and its share-table entry and gives
// both back in Close() or its destructor. Move-only. Thread rules: one
// thread at a time per object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/files/file_info.h"
#include "platform/files/file_status.h"
#include "platform/files/share_table.h"

namespace tovrik::platform {

namespace files_internal {
struct FileFactory;
}  // namespace files_internal

enum class Disposition {
  kCreateNew,         // create; kExists when the name exists (in any case)
  kCreateAlways,      // create, or open and empty an existing file
  kOpenExisting,      // open; kNotFound when missing
  kOpenAlways,        // open, or create when missing
  kTruncateExisting,  // open and empty; kNotFound when missing
};

enum class SeekOrigin { kBegin, kCurrent, kEnd };

struct OpenMode {
  uint32_t access = kAccessRead;              // kAccessRead and/or kAccessWrite
  uint32_t share = kShareRead | kShareWrite;  // FileShare bits granted to others
  Disposition disposition = Disposition::kOpenExisting;
};

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `windows_path` into `*out` (closing what `*out` held). The
  // dispositions that empty a file need write access (kInvalidArgument).
  static FileStatus Open(const std::string& windows_path, const OpenMode& mode, File* out);

  bool is_open() const { return fd_ >= 0; }
  // The descriptor, for handing the file to the kernel (sendfile); -1 when
  // closed. The File keeps owning it.
  int descriptor() const { return fd_; }
  // Whether the open made a new file (for removing it again when the transfer
  // never starts).
  bool created() const { return created_; }

  // Calls needing an access the file was not opened with are kAccessDenied;
  // calls on a closed File are kBadHandle.
  //
  // Reads at most `size` bytes at the current position; *done == 0 at the end.
  FileStatus Read(void* buffer, size_t size, size_t* done);
  // Writes all of `data` or fails (kDiskFull when the space ran out).
  FileStatus Write(const void* data, size_t size);
  // Writes the next `size` bytes held by the pipe `pipe_fd` (pipe.h), which
  // must hold them, at the current position; moved by the kernel where the
  // file system can, else read through a small buffer. Same failures as Write.
  FileStatus WriteFromPipe(int pipe_fd, size_t size);
  // Moves the position; a resulting negative position is kInvalidArgument.
  FileStatus Seek(int64_t offset, SeekOrigin origin, uint64_t* position = nullptr);
  // Sets the end of the file at `size` (cuts or extends).
  FileStatus Truncate(uint64_t size);
  FileStatus GetInfo(FileInfo* info) const;
  // Last-access and last-write time; needs write access, as on Windows.
  FileStatus SetTimes(int64_t access_time, int64_t write_time);
  // Reports a failure of the final flush (kDiskFull on a full disk). Closing a
  // closed File is kOk.
  FileStatus Close();

 private:
  friend struct files_internal::FileFactory;

  File(int fd, uint32_t access, bool created, std::string name)
      : fd_(fd), access_(access), created_(created), name_(std::move(name)) {}
  FileStatus FinishOpen(const OpenMode& mode);
  FileStatus CopyFromPipe(int pipe_fd, size_t size);

  int fd_ = -1;
  uint32_t access_ = 0;
  ShareTable::Ticket ticket_ = 0;
  bool created_ = false;
  std::string name_;  // the last component, for the hidden attribute
};

namespace files_internal {
// Lets the device opener wrap a descriptor it opened itself (no share entry).
struct FileFactory {
  static File Adopt(int fd, uint32_t access) { return File(fd, access, false, std::string()); }
};
}  // namespace files_internal

}  // namespace tovrik::platform
