#include "account_store.h"

#include <cstdio>
#include <cstdlib>

#include "util/ascii_case.h"

namespace tovrik::pg_accounts {

namespace {

constexpr char kSelectAccount[] =
    "SELECT enabled, password_hash, password_type, home_dir, access, rel_paths, ratio_type, "
    "ratio_up, ratio_down, quota_max, otp_seed, otp_sequence, change_password "
    "FROM tovrik_accounts WHERE name = $1";

constexpr char kReadCredit[] =
    "SELECT ratio_credit FROM tovrik_accounts WHERE name = $1 AND ratio_type IS NOT NULL";
// The small slack keeps a credit that lost a little to rounding usable, as
// the server's own check does.
constexpr char kChangeCredit[] =
    "UPDATE tovrik_accounts SET ratio_credit = ratio_credit + $2::float8 "
    "WHERE name = $1 AND ratio_type IS NOT NULL "
    "AND ($2::float8 >= 0 OR ratio_credit + $2::float8 >= -0.01) RETURNING ratio_credit";

constexpr char kReadQuota[] =
    "SELECT quota_used FROM tovrik_accounts WHERE name = $1 AND quota_max IS NOT NULL";
constexpr char kStoreBytes[] =
    "UPDATE tovrik_accounts SET quota_used = quota_used + $2::int8 "
    "WHERE name = $1 AND quota_max IS NOT NULL AND quota_used < quota_max "
    "AND $2::int8 <= quota_max - quota_used RETURNING quota_used";
constexpr char kFreeBytes[] =
    "UPDATE tovrik_accounts SET quota_used = greatest(quota_used - $2::int8, 0) "
    "WHERE name = $1 AND quota_max IS NOT NULL RETURNING quota_used";

constexpr char kTakeOtp[] =
    "UPDATE tovrik_accounts SET otp_key = $3, otp_sequence = otp_sequence - 1 "
    "WHERE name = $1 AND enabled AND password_type <> 'regular' AND otp_key = $2 "
    "AND otp_sequence >= 1 RETURNING otp_sequence";

constexpr char kChangePassword[] =
    "UPDATE tovrik_accounts SET password_hash = $2 "
    "WHERE name = $1 AND enabled AND change_password AND password_type = 'regular' "
    "RETURNING name";

std::optional<std::string> Text(const PGresult* result, int column) {
  if (PQgetisnull(result, 0, column)) return std::nullopt;
  return std::string(PQgetvalue(result, 0, column));
}

PasswordKind KindOf(const std::string& text) {
  if (text == "otp-md4") return PasswordKind::kOtpMd4;
  if (text == "otp-md5") return PasswordKind::kOtpMd5;
  return PasswordKind::kRegular;
}

AccountRow RowOf(const PGresult* result) {
  AccountRow row;
  row.enabled = Text(result, 0).value_or("f") == "t";
  row.password_hash = Text(result, 1);
  row.password_kind = KindOf(Text(result, 2).value_or(""));
  row.home_dir = Text(result, 3).value_or("");
  row.access = Text(result, 4).value_or("");
  row.rel_paths = Text(result, 5).value_or("t") == "t";
  row.ratio_type = Text(result, 6);
  row.ratio_up = Text(result, 7);
  row.ratio_down = Text(result, 8);
  row.quota_max = Text(result, 9);
  row.otp_seed = Text(result, 10).value_or("");
  row.otp_sequence = std::atoi(Text(result, 11).value_or("0").c_str());
  row.change_password = Text(result, 12).value_or("f") == "t";
  return row;
}

// The first column of the single row a statement returned.
Outcome SingleValue(const PgResult& result, std::string* value) {
  if (!result) return Outcome::kUnavailable;
  if (PQntuples(result.get()) != 1) return Outcome::kRefused;
  *value = Text(result.get(), 0).value_or("");
  return Outcome::kDone;
}

}  // namespace

std::string AccountKey(const std::string& name) {
  return FoldCase(name);
}

void AccountStore::Configure(const PluginSettings& settings) {
  link_.Configure(settings);
  cache_ms_ = settings.cache_seconds * 1000;
  cache_.clear();
}

Outcome AccountStore::Read(const std::string& name, bool fresh, AccountRow* row) {
  const std::string key = AccountKey(name);
  const int64_t now = MonotonicMs();
  auto cached = cache_.find(key);
  if (!fresh && cached != cache_.end() && now - cached->second.read_ms < cache_ms_) {
    *row = cached->second.row;
    return Outcome::kDone;
  }
  PgResult result = link_.Run(kSelectAccount, {key});
  if (!result) return Outcome::kUnavailable;
  if (PQntuples(result.get()) != 1) {
    cache_.erase(key);
    return Outcome::kRefused;
  }
  *row = RowOf(result.get());
  // Sessions come and go; a cache that only grows would keep every name.
  if (cache_.size() > 4096) cache_.clear();
  cache_[key] = Cached{*row, now};
  return Outcome::kDone;
}

Outcome AccountStore::ChangeCredit(const std::string& name, double change, std::string* credit) {
  char amount[64];
  std::snprintf(amount, sizeof amount, "%.17g", change);
  std::string stored;
  const Outcome outcome =
      change == 0 ? SingleValue(link_.Run(kReadCredit, {AccountKey(name)}), &stored)
                  : SingleValue(link_.Run(kChangeCredit, {AccountKey(name), amount}), &stored);
  if (outcome == Outcome::kDone) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", std::strtod(stored.c_str(), nullptr));
    *credit = text;
  }
  return outcome;
}

Outcome AccountStore::ChangeQuota(const std::string& name, int64_t change, std::string* used) {
  const std::string key = AccountKey(name);
  if (change == 0) return SingleValue(link_.Run(kReadQuota, {key}), used);
  // Negative changes store bytes: the statement adds the amount.
  if (change < 0) return SingleValue(link_.Run(kStoreBytes, {key, std::to_string(-change)}), used);
  return SingleValue(link_.Run(kFreeBytes, {key, std::to_string(change)}), used);
}

Outcome AccountStore::TakeOtp(const std::string& name, const std::string& step_hex,
                              const std::string& response_hex) {
  std::string left;
  return SingleValue(link_.Run(kTakeOtp, {AccountKey(name), step_hex, response_hex}), &left);
}

}  // namespace tovrik::pg_accounts

namespace tovrik::pg_accounts {

Outcome AccountStore::ChangePassword(const std::string& name, const std::string& hash) {
  std::string changed;
  const Outcome outcome =
      SingleValue(link_.Run(kChangePassword, {AccountKey(name), hash}), &changed);
  // The cached row holds the old hash.
  cache_.erase(AccountKey(name));
  return outcome;
}

}  // namespace tovrik::pg_accounts
