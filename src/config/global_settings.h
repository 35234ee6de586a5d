// The server-wide settings of section GLOBAL as values: one field per key,
// initialised with the key's built-in default. Filled from the file by
// LoadGlobalSettings (global_keys.h); fields of keys whose effect belongs to
// another component are only read and stored here.
//
// A plain value type. ProcessGlobalSettings() is the process-wide instance
// applied at start-up and by the server settings dialog; main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

// The key that hides stored pass phrases (accounts/passphrase.h) unless
// PassphraseKey names another.
inline constexpr std::string_view kDefaultPassphraseKey = "k7#Qp!2zR&w9Lm=4xT^v8Nc;1bY*e5H";
static_assert(kDefaultPassphraseKey.size() == 31);

// Window position and size, "x,y,w,h".
struct WindowRect {
  int32_t x = 50;
  int32_t y = 50;
  int32_t width = 500;
  int32_t height = 300;

  bool operator==(const WindowRect&) const = default;
};

// The log window's font: "height,weight,italic,underline,strikeout,charset,face".
struct LogFontSpec {
  static constexpr size_t kMaxFaceLength = 98;

  int32_t height = -11;
  int32_t weight = 500;
  int32_t italic = 0;
  int32_t underline = 0;
  int32_t strikeout = 0;
  int32_t charset = 0;
  std::string face = "Arial";

  bool operator==(const LogFontSpec&) const = default;
};

// How an upload opens a file that is already in use.
enum class UploadOpenMode : int32_t { kAny = 0, kExclusive = 1, kShared = 2 };

struct DirCacheLimits {
  int32_t entries;
  int32_t max_age_seconds;

  bool operator==(const DirCacheLimits&) const = default;
};

struct GlobalSettings {
  static constexpr int32_t kSystemDefault = -1;  // socket options: leave as they are
  static constexpr int32_t kNoLimit = -1;

  std::string version = "0.0.0.0";
  bool reload_settings = false;
  bool auto_start = false;
  bool security = true;
  bool check_anon_pass = false;
  bool encrypt_passwords = true;
  bool lower_case_file_dir = false;
  int32_t speed_limit = kNoLimit;  // bytes per second
  bool delete_partial_uploads = false;
  bool block_ftp_bounce_attack = false;
  std::string passive_port_range;  // "low-high" for passive listeners; empty = any port
  std::string passive_address;     // the IPv4 address PASV announces; empty = the local one
  std::string tls_certificate;     // PEM certificate (chain) of FTP over TLS; empty = no TLS
  std::string tls_private_key;     // PEM private key of that certificate
  int32_t tls_implicit_port = 0;   // the implicit-TLS listener's port; 0 = none
  bool tls_session_reuse = true;   // data connections must resume the control's TLS session
  bool block_anti_time_out = false;
  bool dir_cache_enable = true;
  int32_t dir_cache_size = 25;
  int32_t dir_cache_time = 600;  // seconds
  bool dir_cache_watch = true;   // inotify on cached directories
  WindowRect window;
  bool start_iconic = false;
  bool start_maximized = false;
  bool invisible = false;
  bool show_tool_bar = true;
  bool show_bmp_menus = true;
  LogFontSpec log_font;
  std::optional<WindowRect> user_info_win;
  uint16_t port_nr = 21;
  int32_t max_nr_users = kNoLimit;
  bool listen_to_ip_homes_only = false;
  UploadOpenMode open_files_upload_mode = UploadOpenMode::kAny;
  std::string dir_list_mask = "rwxrwxrwx";
  std::string dir_change_mes_file;
  std::string dir_change_mes_file2;
  std::string link_file;
  std::string link_file2;
  bool anti_hammer = false;
  int32_t anti_hammer_window = 30;  // seconds
  int32_t anti_hammer_tries = 4;
  int32_t anti_hammer_block = 300;             // seconds
  int32_t socket_inline_oob = kSystemDefault;  // 1 on, 0 off
  int32_t socket_keep_alive = kSystemDefault;
  int32_t socket_no_nagle = kSystemDefault;
  int32_t socket_rcv_buffer = kSystemDefault;  // bytes
  int32_t socket_snd_buffer = kSystemDefault;
  int32_t socket_not_sent_lowat = 65536;  // bytes; data connections only, 0 off
  int32_t packet_time_out = 300;          // seconds
  std::string passphrase_key{kDefaultPassphraseKey};
  bool console = true;  // the web console (never with -h or Invisible)
  std::string console_address = "127.0.0.1";
  uint16_t console_port = 2180;       // 0: a port the system chooses
  std::string console_password;       // a yescrypt hash ("$y$..."), never the password
  std::string password_hash = "DES";  // how new passwords are stored: DES or YESCRYPT
  std::string transfer_log;           // xferlog file; empty: none
  std::string metrics_token;          // bearer token of /metrics; empty: no route

  // Start-up only (docs/security.md): the account a server started as root
  // runs as once listening, and whether paths may lead through host links.
  std::string run_as_user;
  bool follow_symbolic_links = true;

  // `version` folded as in version_number.h.
  int64_t version_number() const;
  bool security_off() const { return !security; }
  // PasswordHash: YESCRYPT in any letter case; anything else is DES.
  bool yescrypt_passwords() const;
  bool keep_name_case() const { return !lower_case_file_dir; }
  // What start-up hands the directory cache: 1 entry of 5 seconds when the
  // cache is off, else the configured size capped at 150.
  DirCacheLimits dir_cache_limits() const;

  bool operator==(const GlobalSettings&) const = default;
};

// The process-wide settings (built-in defaults until someone loads them).
GlobalSettings& ProcessGlobalSettings();

// Four integers "%d,%d,%d,%d"; nothing unless all four are there.
std::optional<WindowRect> ParseWindowRect(std::string_view text);
std::string FormatWindowRect(const WindowRect& rect);
// Six integers and a non-empty face name (the rest of the text, blanks
// included, up to 98 characters); nothing unless all of them are there.
std::optional<LogFontSpec> ParseLogFont(std::string_view text);
std::string FormatLogFont(const LogFontSpec& font);
// "Exclusive" and "Shared" in any letter case; anything else is kAny.
UploadOpenMode ParseUploadOpenMode(std::string_view text);
// Whether the first nine characters are each one of r, w, x and -.
bool IsValidDirListMask(std::string_view text);

}  // namespace tovrik
