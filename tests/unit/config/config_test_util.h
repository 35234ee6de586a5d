// Helpers for the configuration tests: a temporary directory with real
// files, whole-file reads and writes behind the INI layer's back, and a
// switch to an unprivileged user so that permission checks bite even when
// the tests run as root.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik::testing {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    for (;;) {
      path_ = fs::temp_directory_path() / ("tovrik-config-" + std::to_string(rd()));
      if (fs::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path() const { return path_.string(); }
  std::string File(std::string_view name) const { return (path_ / name).string(); }
  // Names in the directory, sorted (to spot leftover temporary files).
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

// Writes in place (same inode), like an editor that truncates and rewrites.
inline void WriteText(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Dates the file back, so that its identity alone proves it unchanged.
inline void AgeFile(const std::string& path) {
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
}

// Runs the scope as user "nobody" when the process is root (root passes
// every permission check); otherwise the current user is already bound by
// them. ok() is false when the switch was needed but failed.
class AsUnprivilegedUser {
 public:
  static constexpr uid_t kNobody = 65534;
  AsUnprivilegedUser() {
    if (::geteuid() != 0) return;
    switched_ = ::seteuid(kNobody) == 0;
    ok_ = switched_;
  }
  ~AsUnprivilegedUser() {
    if (switched_) (void)::seteuid(0);
  }
  bool ok() const { return ok_; }

 private:
  bool switched_ = false;
  bool ok_ = true;
};

}  // namespace tovrik::testing
