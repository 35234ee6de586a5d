/*
 * Maps Windows-form paths to host paths. ResolveHostPath parses the path, asks the drive map for a
 * host path and stats it as given. Only when that stat fails with ENOENT or ENOTDIR does
 * WalkComponents go down from the drive root, trying each name exactly and, when it is absent,
 * scanning the directory ignoring ASCII case. Every result passes through Checked, which refuses a
 * path reached through a symbolic link while link following is off. Two process-wide atomics hold
 * that setting and a scan counter, and ResolveExisting and ReportedCasePath build on
 * ResolveHostPath.
 */
#include "platform/files/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include <atomic>
#include <cerrno>
#include <memory>

#include "platform/files/drive_map.h"
#include "util/ascii_case.h"
#include "util/path_join.h"

namespace tovrik::platform {

namespace {

// Counts every FindIgnoringCase call, including ones whose opendir fails; relaxed ordering
// suffices for a plain counter.
std::atomic<uint64_t> g_directory_scans{0};
std::atomic<bool> g_follow_links{true};

// Whether `host` differs from what the system makes of it once every link
// is followed: for a missing last name, its directory is compared.
bool ReachedThroughLink(const std::string& host, bool exists) {
  std::string lexical = host;
  // For a missing name its parent is checked, because realpath fails on a path that does not
  // exist.
  if (!exists) {
    const size_t slash = lexical.find_last_of('/');
    lexical = slash == 0 ? "/" : lexical.substr(0, slash);
  }
  char real[PATH_MAX];
  // A failing realpath counts as reached through a link, so the path is refused.
  if (!::realpath(lexical.c_str(), real)) return true;
  while (lexical.size() > 1 && lexical.back() == '/') lexical.pop_back();
  return lexical != real;
}

// Leaves errors and the links-followed case untouched; otherwise a path reached through a link
// becomes kAccessDenied.
FileStatus Checked(FileStatus st, const ResolvedPath& r) {
  if (st != FileStatus::kOk || g_follow_links.load(std::memory_order_relaxed)) return st;
  return ReachedThroughLink(r.host, r.exists) ? FileStatus::kAccessDenied : st;
}

// The entry of `dir` equal to `name` ignoring case that stat can reach, other
// than `name` itself (already tried). Several: the smallest in byte order.
bool FindIgnoringCase(const std::string& dir, const std::string& name, std::string* found) {
  g_directory_scans.fetch_add(1, std::memory_order_relaxed);
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return false;
  bool any = false;
  struct stat sb;
  while (const dirent* e = ::readdir(d.get())) {
    std::string_view entry(e->d_name);
    if (entry == name || !EqualsIgnoringCase(entry, name)) continue;
    // Once a match is held, only a smaller name is considered: "README" and "ReadMe" for "readme"
    // leave "README", since 'E' sorts before 'e'.
    if (any && entry >= *found) continue;
    // fstatat follows links, so entries it cannot reach, such as dangling links, are passed over
    // and the next reachable one can win.
    if (::fstatat(::dirfd(d.get()), e->d_name, &sb, 0) != 0) continue;
    *found = std::string(entry);
    any = true;
  }
  return any;
}

// The slow path: component by component from the drive root.
FileStatus WalkComponents(const std::string& root, WindowsPath path, ResolvedPath* out) {
  struct stat sb;
  // The drive root must be an existing directory.
  if (::stat(root.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) return FileStatus::kPathNotFound;
  std::string dir = root;
  const size_t n = path.components.size();
  for (size_t i = 0; i < n; ++i) {
    std::string& component = path.components[i];
    std::string candidate = JoinHostPath(dir, component);
    bool found = ::stat(candidate.c_str(), &sb) == 0;
    // Any error other than a missing name ends the walk with that error.
    if (!found && errno != ENOENT) return FileStatusFromErrno(errno);
    std::string actual;
    if (!found && FindIgnoringCase(dir, component, &actual)) {
      // The component takes the on-disk case, so out->windows reports that spelling.
      component = actual;
      candidate = JoinHostPath(dir, component);
      found = ::stat(candidate.c_str(), &sb) == 0;
    }
    const bool last = i + 1 == n;
    // Only the last component may be missing; an earlier one that is missing or no directory is
    // kPathNotFound.
    if (!found && !last) return FileStatus::kPathNotFound;
    if (found && !last && !S_ISDIR(sb.st_mode)) return FileStatus::kPathNotFound;
    dir = std::move(candidate);
    if (last) out->exists = found;
  }
  out->windows = std::move(path);
  out->host = std::move(dir);
  return FileStatus::kOk;
}

}  // namespace

FileStatus ResolveHostPath(const std::string& windows_path, ResolvedPath* out) {
  WindowsPath parsed;
  FileStatus st = ParseWindowsPath(windows_path, &parsed);
  if (st != FileStatus::kOk) return st;
  std::string host;
  st = HostPathOf(parsed, &host);
  if (st != FileStatus::kOk) return st;
  struct stat sb;
  // Fast path: a path that exists exactly as given costs one stat and no directory scan.
  if (::stat(host.c_str(), &sb) == 0) {
    if (parsed.components.empty() && !S_ISDIR(sb.st_mode)) return FileStatus::kPathNotFound;
    ResolvedPath found{std::move(parsed), std::move(host), true};
    st = Checked(FileStatus::kOk, found);
    if (st == FileStatus::kOk) *out = std::move(found);
    return st;
  }
  // Other stat errors are returned as mapped; missing-name errors go to the walk, which retries
  // names ignoring case.
  if (errno != ENOENT && errno != ENOTDIR) return FileStatusFromErrno(errno);
  ResolvedPath result;
  // result reaches Checked even when the walk failed; Checked returns a failure without reading
  // result.
  st = Checked(WalkComponents(DriveRoot(parsed.drive), std::move(parsed), &result), result);
  if (st == FileStatus::kOk) *out = std::move(result);
  return st;
}

void SetSymbolicLinksFollowed(bool follow) {
  g_follow_links.store(follow, std::memory_order_relaxed);
}

bool SymbolicLinksFollowed() {
  return g_follow_links.load(std::memory_order_relaxed);
}

uint64_t DirectoryScanCount() {
  return g_directory_scans.load(std::memory_order_relaxed);
}

FileStatus ResolveExisting(const std::string& windows_path, ResolvedPath* out) {
  ResolvedPath result;
  FileStatus st = ResolveHostPath(windows_path, &result);
  if (st != FileStatus::kOk) return st;
  if (!result.exists) return FileStatus::kNotFound;
  *out = std::move(result);
  return FileStatus::kOk;
}

FileStatus ReportedCasePath(const std::string& windows_path, std::string* out) {
  ResolvedPath resolved;
  FileStatus st = ResolveExisting(windows_path, &resolved);
  if (st == FileStatus::kOk) *out = FormatWindowsPath(resolved.windows);
  return st;
}

}  // namespace tovrik::platform
