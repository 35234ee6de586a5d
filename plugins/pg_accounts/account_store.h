// The accounts table (sql/*.sql) as the plugin asks it: one row per
// account, read whole, and the three changes several nodes race for (ratio
// credit, quota in use, one-time-password chain), each one UPDATE whose
// WHERE clause holds the check, so the database applies it atomically and
// two nodes can never both spend the same credit, room or password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "pg_link.h"

namespace tovrik::pg_accounts {

enum class PasswordKind { kRegular, kOtpMd4, kOtpMd5 };

struct AccountRow {
  bool enabled = false;
  std::optional<std::string> password_hash;  // a crypt(3) form, never clear text
  PasswordKind password_kind = PasswordKind::kRegular;
  bool change_password = false;
  std::string home_dir;
  std::string access;  // permission letters for the home directory and below
  bool rel_paths = true;
  std::optional<std::string> ratio_type;  // null: no ratio
  std::optional<std::string> ratio_up;
  std::optional<std::string> ratio_down;
  std::optional<std::string> quota_max;  // null: no quota
  std::string otp_seed;
  int otp_sequence = 0;
};

enum class Outcome {
  kDone,         // found, or changed
  kRefused,      // no such account, or the check in the WHERE clause failed
  kUnavailable,  // the database could not be asked (logged)
};

class AccountStore {
 public:
  void Configure(const PluginSettings& settings);

  // The row of `name` (any case). With `fresh` always from the database;
  // otherwise a row read within the cache time may answer.
  Outcome Read(const std::string& name, bool fresh, AccountRow* row);

  // Adds `change` to the stored credit of an account with a ratio; refused
  // when it would take the credit below zero (a download not paid for).
  // `credit` gets the new credit, "%f".
  Outcome ChangeCredit(const std::string& name, double change, std::string* credit);

  // Changes the bytes in use of an account with a quota by `change`:
  // negative stores bytes and is refused when they do not fit, positive
  // frees bytes (never below 0), 0 only reads. `used` gets the bytes in use.
  Outcome ChangeQuota(const std::string& name, int64_t change, std::string* used);

  // Takes a one-time password: when `step_hex` (one hash step of the
  // response) is the stored key and the chain is not used up, the response
  // becomes the key and the sequence goes down by one.
  Outcome TakeOtp(const std::string& name, const std::string& step_hex,
                  const std::string& response_hex);

  // Stores `hash` as the password of an enabled account with a regular
  // password that may change it.
  Outcome ChangePassword(const std::string& name, const std::string& hash);

 private:
  struct Cached {
    AccountRow row;
    int64_t read_ms = 0;
  };

  PgLink link_;
  int cache_ms_ = 0;
  std::unordered_map<std::string, Cached> cache_;
};

// The table's name for an account: ASCII lower case.
std::string AccountKey(const std::string& name);

}  // namespace tovrik::pg_accounts
