/*
 * Lists one directory for a Windows-style wildcard search. Start splits the search path into a
 * directory and a mask, resolves the directory and opens a descriptor on it, then collects every
 * admitted name at once. Next stats each collected name relative to that descriptor only as it
 * hands it out. Reset is the one place the descriptor and names are dropped; Start, its failure
 * paths and the destructor all go through it, so an object can be started again any number of
 * times.
 */
#include "platform/files/directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>

#include "platform/files/path_resolver.h"
#include "platform/files/stat_info.h"
#include "util/ascii_case.h"

namespace tovrik::platform {

namespace {

// "C:\pub\*.txt" -> "C:\pub" and "*.txt"; "C:*.txt" -> "C:" and "*.txt".
bool SplitSearchPath(const std::string& search_path, std::string* dir, std::string* mask) {
  // The last separator of either kind ends the directory, and the directory keeps that separator
  // (sep + 1): "C:\pub\*.txt" gives "C:\pub\" and "*.txt".
  size_t sep = search_path.find_last_of("\\/");
  if (sep == std::string::npos) {
    // With no separator, only the drive-relative form "C:*.txt" is accepted, and sep = 1 makes the
    // directory "C:". Anything else, an empty path included, makes Start return kInvalidName.
    if (search_path.size() < 2 || search_path[1] != ':') return false;
    sep = 1;
  }
  *dir = search_path.substr(0, sep + 1);
  *mask = search_path.substr(sep + 1);
  return true;
}

FileStatus ReadNames(int dir_fd, const DirectorySearch::MaskMatcher& admits,
                     const std::string& mask, std::vector<std::string>* out) {
  // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a duplicate
  // and dir_fd stays open for Next's stat calls.
  int copy = ::dup(dir_fd);
  if (copy < 0) return FileStatusFromErrno(errno);
  std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(copy), ::closedir);
  // If fdopendir fails, the duplicate is still owned here and must be closed.
  if (!d) {
    ::close(copy);
    return FileStatusFromErrno(errno);
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d.get())) {
    std::string name(e->d_name);
    // The directory's own "." and ".." are dropped because Start adds its own. That keeps them
    // first and leaves them out at a drive root.
    if (name == "." || name == "..") continue;
    if (!admits || admits(name, mask)) names.push_back(std::move(name));
  }
  // ASCII folding only, so the order does not depend on the process locale.
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  // The names are appended after what Start already put in *out, so any dots stay ahead of the
  // sorted names.
  out->insert(out->end(), std::make_move_iterator(names.begin()),
              std::make_move_iterator(names.end()));
  return FileStatus::kOk;
}

}  // namespace

DirectorySearch::~DirectorySearch() {
  Reset();
}

void DirectorySearch::Reset() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
  dir_fd_ = -1;
  names_.clear();
  next_ = 0;
}

FileStatus DirectorySearch::Start(const std::string& search_path, MaskMatcher matcher) {
  // Dropping the earlier search first means a failed Start leaves no names, so Next returns
  // kNoMoreFiles.
  Reset();
  std::string dir, mask;
  if (!SplitSearchPath(search_path, &dir, &mask)) return FileStatus::kInvalidName;
  ResolvedPath path;
  FileStatus st = ResolveExisting(dir, &path);
  if (st == FileStatus::kNotFound) return FileStatus::kPathNotFound;
  if (st != FileStatus::kOk) return st;
  dir_fd_ = ::open(path.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) {
    // ENOTDIR means the resolved name is not a directory, which counts as a missing directory.
    return errno == ENOTDIR ? FileStatus::kPathNotFound : FileStatusFromErrno(errno);
  }
  // No components means a drive root such as "C:\", which gets no dot entries.
  if (!path.windows.components.empty()) {
    for (const char* dot : {".", ".."}) {
      if (!matcher || matcher(dot, mask)) names_.emplace_back(dot);
    }
  }
  st = ReadNames(dir_fd_, matcher, mask, &names_);
  // On failure the descriptor is closed and the names are cleared, rather than held until the
  // object is destroyed.
  if (st != FileStatus::kOk) Reset();
  return st;
}

FileStatus DirectorySearch::Next(DirEntry* entry) {
  while (next_ < names_.size()) {
    // next_ moves on before the stat, so a skipped name is never tried again.
    const std::string& name = names_[next_++];
    FileInfo info;
    // The first stat follows symbolic links. If it fails, a stat that does not follow links tells
    // the cases apart: a name still present (a dangling link) is reported as kOther with size 0,
    // and a name that is gone is skipped.
    FileStatus st = files_internal::StatInfo(dir_fd_, name.c_str(), 0, name, &info);
    if (st != FileStatus::kOk) {
      st = files_internal::StatInfo(dir_fd_, name.c_str(), AT_SYMLINK_NOFOLLOW, name, &info);
      if (st != FileStatus::kOk) continue;
      info.kind = FileKind::kOther;
      info.size = 0;
    }
    entry->name = name;
    entry->info = info;
    return FileStatus::kOk;
  }
  return FileStatus::kNoMoreFiles;
}

}  // namespace tovrik::platform
