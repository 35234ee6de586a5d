#include "paths/resolve_path.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "paths/path_text.h"
#include "platform/files/device_names.h"
#include "platform/files/file_info.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {

// A path taken apart: the root it hangs from and its names.
struct PathParts {
  std::string root;  // "X:" for a drive, "\" for a "\\" network path, else ""
  std::vector<std::string> components;
};

std::string NormalizeSeparators(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/') {
      out += '\\';
    } else if (text.substr(i, 3) == "%20") {
      out += ' ';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A current directory removed behind the session's back still gives relative
// paths a base: the directory that held it.
std::string CurrentBase(const std::string& current_dir) {
  if (platform::IsExistingDirectory(current_dir)) return current_dir;
  const size_t cut = current_dir.rfind('\\');
  return cut == std::string::npos ? current_dir : current_dir.substr(0, cut);
}

std::string HomeRelativeForm(const std::string& path, const PathContext& ctx) {
  if (!path.empty() && path[0] == '\\') {
    return std::string(WithoutTrailingSeparators(ctx.home_dir)) + path;
  }
  return CurrentBase(ctx.current_dir) + "\\" + path;
}

std::string DriveOf(char letter) {
  return std::string{AsciiToUpper(letter), ':'};
}

// Only a letter names a drive in "/x/...": "/./pub" or "/~/pub" must stay on
// the current drive rather than become the drives "." or "~".
bool IsDriveShorthand(const std::string& path) {
  return path.size() >= 2 && path[0] == '\\' && IsAsciiLetter(path[1]) &&
         (path.size() == 2 || path[2] == '\\');
}

std::string PhysicalForm(std::string path, const PathContext& ctx) {
  if (IsDriveShorthand(path)) return DriveOf(path[1]) + path.substr(2);
  if (path.size() >= 3 && path[0] == '\\' && HasDriveLetter(std::string_view(path).substr(1))) {
    path.erase(0, 1);
  }
  if (HasDriveLetter(path)) {
    // "d:xyz" names no directory of its own: it stands for the drive.
    if (path.size() > 2 && path[2] != '\\') return DriveOf(path[0]) + "\\";
    return DriveOf(path[0]) + path.substr(2);
  }
  if (!path.empty() && path[0] == '\\') return ctx.current_dir.substr(0, 2) + path;
  return CurrentBase(ctx.current_dir) + "\\" + path;
}

// Splits at "\", dropping blanks and tabs around each "\" and empty names.
PathParts SplitParts(std::string_view text) {
  PathParts parts;
  if (HasDriveLetter(text)) {
    parts.root = std::string(text.substr(0, 2));
    text.remove_prefix(2);
  } else if (text.starts_with("\\\\")) {
    parts.root.assign(1, '\\');
    text.remove_prefix(2);
  }
  while (!text.empty()) {
    const size_t end = std::min(text.find('\\'), text.size());
    std::string_view name = TrimBlanks(text.substr(0, end));
    if (!name.empty()) parts.components.emplace_back(name);
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return parts;
}

bool IsDotRun(std::string_view name) {
  return name.size() >= 3 && name.find_first_not_of('.') == std::string_view::npos;
}

// "dir\...\file" means "\file" on the same drive.
void ApplyDotRuns(PathParts* parts) {
  std::vector<std::string>& c = parts->components;
  for (size_t i = c.size(); i-- > 0;) {
    if (IsDotRun(c[i])) {
      c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return;
    }
  }
}

void ApplyParentSteps(const std::string& name, std::vector<std::string>* out) {
  if (name == ".") return;
  if (name == "..") {
    if (!out->empty()) out->pop_back();
    return;
  }
  out->push_back(name);
}

// The home directory as "~" stands for it. A "~" inside the home directory's
// own text stays a name, so the expansion always ends.
PathParts HomeParts(const std::string& home_dir) {
  PathParts home = SplitParts(home_dir);
  std::vector<std::string> walked;
  for (const std::string& name : home.components) ApplyParentSteps(name, &walked);
  home.components = std::move(walked);
  return home;
}

void ApplyDotsAndHome(PathParts* parts, const std::string& home_dir) {
  std::vector<std::string> walked;
  for (const std::string& name : parts->components) {
    if (name == "~") {
      PathParts home = HomeParts(home_dir);
      parts->root = std::move(home.root);
      walked = std::move(home.components);
      continue;
    }
    ApplyParentSteps(name, &walked);
  }
  parts->components = std::move(walked);
}

// The host keeps trailing dots and blanks; Windows names never end in them,
// so "a.txt." and " a.txt " must reach the same file as "a.txt". A name of
// nothing but dots and blanks disappears.
void TrimNameEnds(PathParts* parts) {
  std::vector<std::string> kept;
  for (std::string& name : parts->components) {
    const bool was_tilde = name == "~";
    while (!name.empty() && (name.back() == '.' || IsBlank(name.back()))) name.pop_back();
    std::string_view trimmed = TrimBlanks(name);
    // "~." and "~ " were no home directory, and a name "~" (outside the
    // home directory's own text) could only be reached this way: they
    // disappear like names of dots.
    if (!trimmed.empty() && (trimmed != "~" || was_tilde)) kept.emplace_back(trimmed);
  }
  parts->components = std::move(kept);
}

// A path cut at the length limit may end in part of a name: that part must
// still be a clean name ("..abc" cut to ".." would climb a directory), so
// its trailing dots and blanks go, and so does all of it when nothing else
// is left of it.
void CleanCutName(std::string* path) {
  while (path->size() > 3 && (path->back() == '.' || IsBlank(path->back()))) path->pop_back();
  const size_t slash = path->find_last_of('\\');
  if (slash == std::string::npos || slash < 2) return;
  std::string_view name = std::string_view(*path).substr(slash + 1);
  if (TrimBlanks(name).empty() || name == "~") path->resize(slash);
  if (path->size() == 2) path->push_back('\\');
}

std::string JoinParts(const PathParts& parts) {
  std::string out = parts.root + "\\";
  for (size_t i = 0; i < parts.components.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts.components[i];
  }
  if (out.size() > kMaxResolvedPathLength) {
    out.resize(kMaxResolvedPathLength);
    CleanCutName(&out);
  }
  if (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace

PathStatus ResolvePath(std::string_view client_path, const PathContext& ctx,
                       const ResolveOptions& options, std::string* physical) {
  const std::string_view trimmed = TrimBlanks(client_path);
  if (trimmed.empty()) {
    *physical = ctx.current_dir;
    return PathStatus::kOk;
  }
  const std::string text = NormalizeSeparators(trimmed);
  const bool home_relative = ctx.rel_paths && !options.physical;
  PathParts parts =
      SplitParts(home_relative ? HomeRelativeForm(text, ctx) : PhysicalForm(text, ctx));
  ApplyDotRuns(&parts);
  ApplyDotsAndHome(&parts, ctx.home_dir);
  TrimNameEnds(&parts);
  *physical = JoinParts(parts);
  std::string device;
  if (options.reject_devices && platform::IsDeviceName(LastComponent(*physical), &device)) {
    *physical = device + ":";
    return PathStatus::kDevice;
  }
  return PathStatus::kOk;
}

}  // namespace tovrik
