/*
 * Keeps the process-wide map from drive letters to host directories and converts paths both ways
 * through it. SetDriveMap normalizes every entry into a fresh map, which starts with C as "/", and
 * swaps it in under the mutex. Every reader copies or looks up under the same mutex.
 * Windows-to-host conversion only joins the drive's root with the components. Host-to-Windows
 * picks the mapped root that matches the most leading components.
 */
#include "platform/files/drive_map.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>

#include "util/ascii_case.h"

namespace tovrik::platform {

namespace {

std::mutex g_drive_mutex;
// The map starts with C mapped to the host root, so conversions work before any SetDriveMap call.
std::map<char, std::string> g_drives{{'C', "/"}};

// Absolute host path into its components; false for a relative path.
bool SplitHostPath(std::string_view path, std::vector<std::string>* parts) {
  // Only absolute paths are accepted. "." and ".." are resolved by text alone, and ".." at the
  // root stays at the root. For example, "/srv//ftp/./a/../b/" gives {srv, ftp, b}.
  if (path.empty() || path[0] != '/') return false;
  parts->clear();
  size_t start = 1;
  // The loop runs once more with start == size to take the last part; after a trailing "/" that
  // part is empty and is dropped.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts->empty()) parts->pop_back();
    } else if (!part.empty() && part != ".") {
      parts->emplace_back(part);
    }
    start = end + 1;
  }
  return true;
}

std::string HostPathFromParts(const std::vector<std::string>& parts) {
  // No parts means the root itself, so an entry such as "/.." is stored as "/".
  if (parts.empty()) return "/";
  std::string path;
  for (const std::string& p : parts) path += "/" + p;
  return path;
}

}  // namespace

FileStatus SetDriveMap(const std::map<char, std::string>& drives) {
  // The new map is built aside and assigned only after every entry passes, so a bad entry leaves
  // the map in force unchanged. An entry for C replaces the default.
  std::map<char, std::string> next{{'C', "/"}};
  std::vector<std::string> parts;
  for (const auto& [letter, dir] : drives) {
    char drive = AsciiToUpper(letter);
    // After upper-casing, letters must lie in A–Z. A NUL would cut the directory short when it is
    // passed to C system calls.
    if (drive < 'A' || drive > 'Z' || dir.find('\0') != std::string::npos) {
      return FileStatus::kInvalidArgument;
    }
    if (!SplitHostPath(dir, &parts)) return FileStatus::kInvalidArgument;
    next[drive] = HostPathFromParts(parts);
  }
  std::lock_guard lock(g_drive_mutex);
  g_drives = std::move(next);
  return FileStatus::kOk;
}

std::map<char, std::string> GetDriveMap() {
  std::lock_guard lock(g_drive_mutex);
  // A copy is returned, so callers can iterate without holding the lock.
  return g_drives;
}

std::string DriveRoot(char drive) {
  std::lock_guard lock(g_drive_mutex);
  auto it = g_drives.find(AsciiToUpper(drive));
  return it == g_drives.end() ? std::string() : it->second;
}

FileStatus HostPathOf(const WindowsPath& path, std::string* host_path) {
  std::string root = DriveRoot(path.drive);
  if (root.empty()) return FileStatus::kPathNotFound;
  std::string out = root;
  for (const std::string& c : path.components) {
    // A "/" is added only when missing, which avoids "//" after the root "/": C with {srv, ftp}
    // gives "/srv/ftp".
    if (out.back() != '/') out += '/';
    out += c;
  }
  *host_path = std::move(out);
  return FileStatus::kOk;
}

FileStatus WindowsToHostPath(const std::string& windows_path, std::string* host_path) {
  WindowsPath parsed;
  FileStatus st = ParseWindowsPath(windows_path, &parsed);
  if (st != FileStatus::kOk) return st;
  return HostPathOf(parsed, host_path);
}

FileStatus HostToWindowsPath(const std::string& host_path, std::string* windows_path) {
  std::vector<std::string> parts;
  if (host_path.find('\0') != std::string::npos || !SplitHostPath(host_path, &parts)) {
    return FileStatus::kInvalidName;
  }
  char best = 0;
  size_t best_len = 0;
  std::vector<std::string> root_parts;
  // The longest match wins. With C at "/" (0 parts) and D at "/srv" (1 part), "/srv/ftp" goes to D
  // with components {ftp}. A root that is no longer than the current best is skipped, so between
  // equal lengths the first letter in map order wins.
  for (const auto& [drive, root] : GetDriveMap()) {
    SplitHostPath(root, &root_parts);
    if (root_parts.size() > parts.size() || (best && root_parts.size() <= best_len)) continue;
    if (std::equal(root_parts.begin(), root_parts.end(), parts.begin())) {
      best = drive;
      best_len = root_parts.size();
    }
  }
  if (!best) return FileStatus::kPathNotFound;
  WindowsPath out{best, {parts.begin() + static_cast<std::ptrdiff_t>(best_len), parts.end()}};
  for (const std::string& c : out.components) {
    // A host name holding "\" would split into extra components once written in Windows form, so
    // such a path has no Windows name.
    if (c.find('\\') != std::string::npos) return FileStatus::kInvalidName;
  }
  *windows_path = FormatWindowsPath(out);
  return FileStatus::kOk;
}

}  // namespace tovrik::platform
