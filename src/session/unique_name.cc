#include "session/unique_name.h"

#include <cstdio>

#include "platform/files/file_info.h"

namespace tovrik {

namespace {
constexpr long kMaxCounter = 9999999;
constexpr size_t kMaxNameLength = 199;
constexpr size_t kMaxExtension = 100;

bool Taken(const std::string& path) {
  platform::FileInfo info;
  return platform::GetFileInfo(path, &info) == platform::FileStatus::kOk;
}

std::string Candidate(const std::string& base, long counter, const std::string& ext) {
  std::string count = counter == 0 ? "" : std::to_string(counter);
  size_t room = kMaxNameLength - count.size() - (ext.empty() ? 0 : ext.size() + 1);
  std::string name = base.substr(0, room) + count;
  return ext.empty() ? name : name + "." + ext;
}
}  // namespace

bool ChooseUniqueName(std::string* path) {
  std::string dir, base, ext;
  platform::FileInfo info;
  if (platform::GetFileInfo(*path, &info) == platform::FileStatus::kOk &&
      info.kind == platform::FileKind::kDirectory) {
    dir = *path;
    if (dir.back() != '\\') dir += '\\';
  } else {
    size_t cut = path->find_last_of('\\');
    dir = cut == std::string::npos ? "" : path->substr(0, cut + 1);
    std::string name = cut == std::string::npos ? *path : path->substr(cut + 1);
    size_t dot = name.find('.');
    base = name.substr(0, dot);
    if (dot != std::string::npos) ext = name.substr(dot + 1, kMaxExtension);
    if (base.size() + ext.size() > kMaxNameLength) base.resize(kMaxNameLength - ext.size());
  }
  long counter = 0;
  if (!base.empty() || !ext.empty()) {
    for (; counter <= kMaxCounter; ++counter) {
      std::string candidate = dir + Candidate(base, counter, ext);
      if (!Taken(candidate)) return *path = candidate, true;
    }
  }
  for (; counter <= kMaxCounter; ++counter) {
    char name[16];
    std::snprintf(name, sizeof name, "FTP%05ld", counter);
    if (!Taken(dir + name)) return *path = dir + name, true;
  }
  return false;
}

}  // namespace tovrik
