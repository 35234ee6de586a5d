// The INI access layer: every component reads and writes its configuration
// keys through an IniFile.
//
// Reads come from a parsed copy of the file. Each read first compares the
// file's identity on disk (device, inode, size, modification time in
// nanoseconds) with the copy's, so an edit made by another program is seen
// by the next read at the cost of a stat; the file is parsed again only when
// it changed. A file whose time stamp is too recent to be trusted is also
// compared by contents until its stamp has settled.
//
// A missing or empty path, or a missing file, reads as an empty file: every
// read yields its default. An unreadable file reads the same way, but is
// never written over.
//
// Writes go to disk at once and atomically (temporary file, flush, rename;
// see platform/file_io.h); a write that fails leaves the old file and the
// parsed copy as they were and returns false. Each write applies to the
// current file on disk, so keys written meanwhile by another program are
// kept. A write that changes nothing does not touch the file.
//
// Thread rules: an IniFile, and the process-wide registry behind ForPath(),
// belong to the main thread. A Snapshot() may be read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_document.h"
#include "platform/file_io.h"

namespace tovrik {

class IniFile {
 public:
  static constexpr size_t kNoLimit = IniDocument::kNoLimit;

  // The process-wide IniFile of `path`, created on first use and kept for
  // the life of the process. The same spelling of a path gives the same
  // object; other spellings get their own object, which is still correct
  // because every access checks the file on disk.
  static IniFile& ForPath(const std::string& path);

  // A private instance, e.g. to look at the file independently of the
  // shared one.
  explicit IniFile(std::string path);
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  const std::string& path() const { return path_; }

  // The value of `key` in `section`, or `def` when the key or the section is
  // missing, cut to `size` - 1 characters; a present, non-empty value has a
  // length above 0. The buffer form always terminates `buf` (when `size` >
  // 0) and returns the number of characters stored before the terminator.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def = {},
                         size_t size = kNoLimit);
  size_t ReadString(std::string_view section, std::string_view key, std::string_view def, char* buf,
                    size_t size);

  // Section names and a section's key names, in file order.
  std::vector<std::string> SectionNames();
  std::vector<std::string> KeyNames(std::string_view section);

  // The current parsed copy; it never changes while it is held, so a caller
  // reading many keys sees one consistent version of the file.
  std::shared_ptr<const IniDocument> Snapshot();

  // Sets `key` to `value` (replacing the key or adding it at the end of its
  // section, creating the section at the end of the file when needed); a
  // null `value` deletes the key, a null `key` deletes the whole section. A
  // null `section` flushes (only when `key` and `value` are null too).
  bool Write(const char* section, const char* key, const char* value);
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);
  // Applies every edit in one replacement of the file: all or nothing. An
  // edit that IsValidIniEdit() refuses fails the whole call.
  bool Apply(std::span<const IniEdit> edits);

  // Makes every pending write visible on disk. Writes are never held back,
  // so there is nothing pending; kept for callers that read the file as
  // plain text and say so.
  bool Flush();

  // How often the file was parsed so far (diagnostics and tests).
  uint64_t load_count() const { return loads_; }

  // While a ReadBatch lives, every file is looked at on disk at most once:
  // a burst of reads within one step of the main loop (a listing asks the
  // account's rules about each of its entries) costs one stat, not one per
  // read, and sees one version of the file. Batches nest; main thread only.
  class ReadBatch {
   public:
    ReadBatch();
    ~ReadBatch();
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;
  };

 private:
  void Refresh();     // LookOnDisk, unless this read batch already did
  void LookOnDisk();  // compares the file on disk with the copy, reads it when changed
  void Reset(platform::FileIoStatus status);
  void Adopt(std::string text, std::shared_ptr<const IniDocument> doc,
             const platform::FileIdentity& id);
  bool RecheckContents();

  std::string path_;
  std::shared_ptr<const IniDocument> doc_;
  platform::FileIoStatus status_ = platform::FileIoStatus::kMissing;
  platform::FileIdentity identity_;
  bool known_ = false;    // identity_ describes doc_
  bool settled_ = false;  // identity_ alone proves the file unchanged
  std::string raw_;       // the text of doc_ while it is not settled
  uint64_t loads_ = 0;
  uint64_t checked_in_batch_ = 0;  // the ReadBatch that last looked at the file
};

}  // namespace tovrik
