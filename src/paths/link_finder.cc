/*
 * Expands the first link found along a drive path. The path is split into names after its "C:\"
 * root, and a stat of the whole path plus a bisection over prefixes finds the first name that is
 * not an existing directory. From that name on, each name is looked up first as a shortcut file
 * and then in the two configured link files. The first hit replaces the path up to that name with
 * the link's target. Link files are parsed once per finder and cached by lower-cased path, failed
 * reads included.
 */
#include "paths/link_finder.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "paths/path_text.h"
#include "platform/files/config_path.h"
#include "platform/files/file_info.h"
#include "platform/files/shell_link.h"
#include "util/ascii_case.h"
#include "util/path_join.h"

namespace tovrik {

namespace {

// Where the names of a path stand: name i runs from begin(i) to ends[i].
struct PathNames {
  std::string_view path;
  std::vector<size_t> ends;

  size_t size() const { return ends.size(); }
  // Names start after the three-character root: for "C:\a\bc" ends is {4, 7}, so name(0) is "a"
  // and name(1) is "bc".
  size_t begin(size_t i) const { return i == 0 ? 3 : ends[i - 1] + 1; }
  std::string_view name(size_t i) const { return path.substr(begin(i), ends[i] - begin(i)); }
  // The path up to and including name i.
  std::string prefix(size_t i) const { return std::string(path.substr(0, ends[i])); }
  // The directory holding name i ("C:\" for the first).
  std::string parent(size_t i) const {
    return std::string(path.substr(0, i == 0 ? 3 : ends[i - 1]));
  }
};

PathNames SplitNames(std::string_view path) {
  PathNames names{path, {}};
  for (size_t pos = 3; pos < path.size();) {
    const size_t end = std::min(path.find('\\', pos), path.size());
    names.ends.push_back(end);
    pos = end + 1;
  }
  return names;
}

// The first name whose prefix is not an existing directory.
struct FirstMissing {
  size_t index = 0;
  bool parent_exists = false;  // the directory holding that name exists
  bool exists = false;         // the name exists (as something other than a directory)
};

// Being an existing directory only ever holds for a leading run of prefixes,
// so the first one that is not is found by bisection: a handful of stats
// however deep the path.
size_t BisectMissing(const PathNames& names) {
  size_t lo = 0;
  // The caller passes a path with at least one name. The last prefix is never stat'ed here,
  // because the caller already found the full path missing.
  size_t hi = names.size() - 1;
  while (lo < hi) {
    // For "C:\a\b\c" where "C:\a\b" is a directory: lo is 0 and hi is 2, mid 1 exists so lo
    // becomes 2, which is the answer.
    const size_t mid = lo + (hi - lo) / 2;
    if (platform::IsExistingDirectory(names.prefix(mid))) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

std::optional<FirstMissing> FindFirstMissing(const PathNames& names) {
  using platform::FileStatus;
  const size_t last = names.size() - 1;
  platform::FileInfo info;
  const FileStatus st = platform::GetFileInfo(std::string(names.path), &info);
  if (st == FileStatus::kOk) {
    if (info.is_directory()) return std::nullopt;
    return FirstMissing{last, true, true};
  }
  if (st == FileStatus::kNotFound) return FirstMissing{last, true, false};
  // Any other failure status gives up without looking for links.
  if (st != FileStatus::kPathNotFound) return std::nullopt;
  // Even the drive root is missing, so only link files named with a drive or from a root can hold
  // the first name.
  if (!platform::IsExistingDirectory(std::string(names.path.substr(0, 3)))) {
    return FirstMissing{0, false, false};
  }
  const size_t first = BisectMissing(names);
  return FirstMissing{first, true,
                      platform::GetFileInfo(names.prefix(first), &info) == FileStatus::kOk};
}

void StripTrailingSeparators(std::string* target) {
  while (!target->empty() && (target->back() == '\\' || target->back() == '/')) target->pop_back();
}

}  // namespace

bool LinkFinder::FindLink(const std::string& dir, std::string_view name, bool dir_exists,
                          std::string* target) {
  if (dir_exists && FindShortcut(dir, name, target)) return true;
  // Link files are tried in order after the shortcut, and the first one that names the link wins.
  for (const std::string* file : {&ctx_.link_file, &ctx_.link_file2}) {
    if (!file->empty() && FindInLinkFile(*file, dir, name, dir_exists, target)) return true;
  }
  return false;
}

bool LinkFinder::FindShortcut(const std::string& dir, std::string_view name, std::string* target) {
  const std::string shortcut = JoinPhysicalPath(dir, std::string(name) + ".lnk");
  if (!platform::IsExistingFile(shortcut)) return false;
  std::string found;
  if (platform::ReadShellLinkTarget(shortcut, &found) != platform::FileStatus::kOk) return false;
  if (found.empty() || found.size() > kMaxShortcutTargetLength) return false;
  *target = std::move(found);
  return true;
}

bool LinkFinder::FindInLinkFile(const std::string& file, const std::string& dir,
                                std::string_view name, bool dir_exists, std::string* target) {
  const std::string windows = platform::ConfigPathToWindows(file);
  std::string where;
  // A link file named with a drive is used as it is, one from a root is taken on dir's drive, and
  // a relative one is used only inside an existing dir.
  if (HasDriveLetter(windows)) {
    where = windows;
  } else if (windows[0] == '\\') {
    where = dir.substr(0, 2) + windows;
  } else if (dir_exists) {
    where = JoinPhysicalPath(dir, windows);
  } else {
    return false;
  }
  const LinkTable* table = Table(where);
  const std::string* found = table ? table->Find(name) : nullptr;
  if (!found) return false;
  *target = *found;
  return true;
}

const LinkTable* LinkFinder::Table(const std::string& windows_path) {
  // A failed read stays cached as an empty optional, so an unreadable link file is tried only once
  // per finder.
  auto [it, added] = tables_.try_emplace(FoldCase(windows_path));
  if (added) {
    LinkTable table;
    if (ReadLinkTable(windows_path, &table) == platform::FileStatus::kOk)
      it->second = std::move(table);
  }
  return it->second ? &*it->second : nullptr;
}

bool LinkFinder::ExpandFirstLink(const std::string& path, std::string* expanded) {
  if (path.size() < 4 || !HasDriveLetter(path) || path[2] != '\\') return false;
  const PathNames names = SplitNames(path);
  const std::optional<FirstMissing> first = FindFirstMissing(names);
  if (!first) return false;
  for (size_t i = first->index; i < names.size(); ++i) {
    // Only the first missing name sits in an existing directory; deeper names lie under missing
    // ones, so no shortcut is looked for there.
    const bool in_existing_dir = i == first->index && first->parent_exists;
    if (i == first->index && first->exists) continue;
    std::string target;
    if (!FindLink(names.parent(i), names.name(i), in_existing_dir, &target)) continue;
    StripTrailingSeparators(&target);
    *expanded = target + std::string(path.substr(names.ends[i]));
    return true;
  }
  return false;
}

}  // namespace tovrik
