// Shared set-up of the account store tests: a real configuration file in a
// temporary directory (mapped to drive T: for the file-size checks of the
// ratios), a store over it, a manual clock, and the process-wide settings
// restored afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/account_query.h"
#include "accounts/rftps_security.h"
#include "config/global_settings.h"
#include "config/ini_file.h"
#include "log/log_message.h"
#include "platform/clock.h"
#include "platform/files/drive_map.h"
#include "server/match_ip_mask.h"

namespace tovrik::testing {

namespace fs = std::filesystem;

class AccountStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tovrik-accounts-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    // Readable by all, so that the read-only checks can run as another user.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    ini_path_ = root_ + "/TOVRIK.INI";
    ASSERT_EQ(platform::SetDriveMap({{'T', root_}}), platform::FileStatus::kOk);
    platform::SetProcessClock(&clock_);
    saved_settings_ = ProcessGlobalSettings();
    ProcessGlobalSettings().encrypt_passwords = false;
    ProcessIpMaskFlags() = IpMaskFlags{};
    SetLogSink([this](int type, const std::string& text) { log_.push_back({type, text}); });
  }

  void TearDown() override {
    store_.reset();
    SetLogSink(nullptr);
    ProcessGlobalSettings() = saved_settings_;
    platform::SetProcessClock(nullptr);
    platform::SetDriveMap({});
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  // Writes the configuration file and makes a store over it.
  void Start(const std::string& ini, std::unique_ptr<ClientCheckPort> plugins = nullptr) {
    WriteIni(ini);
    store_.reset();  // one store at a time: the old one uninstalls itself
    store_ = std::make_unique<RFTPSSecurity>(ini_path_, std::move(plugins));
  }

  void WriteIni(const std::string& text) const {
    std::ofstream(ini_path_, std::ios::binary) << text;
  }

  std::string ReadIni() const {
    std::ifstream in(ini_path_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // A key as it stands in the file now.
  std::string Key(const std::string& section, const std::string& key) const {
    IniFile file(ini_path_);
    return file.ReadString(section, key, "<missing>");
  }

  struct Asked {
    int32_t result;
    std::string aux;
    uint8_t aux0;
    uint32_t host_ip;
    bool by_default;
    std::string user;
  };

  // One query through the public entry point.
  Asked Ask(uint32_t code, const std::string& user, const std::string& aux = "",
            uint32_t host_ip = 0, uint32_t session = 1, const std::string& second = "") const {
    AccountQuery query;
    query.Code = code;
    query.SetUserName(user);
    if (second.empty())
      query.SetAux(aux);
    else
      query.SetAux(aux, second);
    query.HostIp = host_ip;
    query.SessionId = session;
    HandleAccountQuery(query);
    return {query.Result, std::string(query.AuxText()), static_cast<uint8_t>(query.Aux[0]),
            query.HostIp, query.ByDefault != 0,         std::string(query.UserName)};
  }

  // Whether any log line contains `text`.
  bool Logged(const std::string& text) const {
    for (const auto& [type, line] : log_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  void WriteHostFile(const std::string& relative, size_t size) const {
    fs::create_directories(fs::path(Host(relative)).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << std::string(size, 'x');
  }

  std::string root_;
  std::string ini_path_;
  platform::ManualClock clock_{1796433240};
  GlobalSettings saved_settings_;
  std::vector<std::pair<int, std::string>> log_;
  std::unique_ptr<RFTPSSecurity> store_;
};

// Makes the configuration file unwritable for the scope: the directory loses
// its write permission and, when the tests run as root (whom permissions do
// not bind), the process acts as user "nobody" meanwhile.
class ReadOnlyConfig {
 public:
  explicit ReadOnlyConfig(const std::string& dir) : dir_(dir) {
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (::geteuid() == 0) switched_ = ::seteuid(kNobody) == 0;
  }
  ~ReadOnlyConfig() {
    if (switched_) (void)::seteuid(0);
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
  }
  ReadOnlyConfig(const ReadOnlyConfig&) = delete;
  ReadOnlyConfig& operator=(const ReadOnlyConfig&) = delete;

  // False when the tests run as root and could not give up the privilege.
  bool ok() const { return ::geteuid() != 0; }

 private:
  static constexpr uid_t kNobody = 65534;
  std::string dir_;
  bool switched_ = false;
};

inline uint32_t Address(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

}  // namespace tovrik::testing
