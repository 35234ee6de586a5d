#include "accounts/rftp_ratios.h"

#include <array>

#include "accounts/number_text.h"
#include "config/ini_values.h"
#include "platform/files/file_info.h"
#include "util/ascii_case.h"
#include "util/number_scan.h"

namespace tovrik {

namespace {

constexpr std::array<std::string_view, 4> kTypeNames = {"FilesPerSession", "BytesPerSession",
                                                        "FilesOverall", "BytesOverall"};

RatioType ParseRatioType(std::string_view text) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (EqualsIgnoringCase(text, kTypeNames[i])) return static_cast<RatioType>(i);
  return RatioType::kFilesPerSession;
}

// The size of a regular file; nothing for anything else.
std::optional<double> FileSize(std::string_view path) {
  platform::FileInfo info;
  if (platform::GetFileInfo(std::string(path), &info) != platform::FileStatus::kOk ||
      !info.is_regular())
    return std::nullopt;
  return static_cast<double>(info.size);
}

// The tolerances keep a credit that lost a little to rounding usable.
constexpr double kFileCreditSlack = 0.01;
constexpr double kOneFileMinimum = 0.99;

}  // namespace

void RFTPRatios::Begin(const AccountIdentity& identity) {
  *this = RFTPRatios();
  identity_ = identity;
  if (identity.security_off) return;
  AccountQuery query = identity_.MakeQuery(TVRK_RatioType);
  HandleAccountQuery(query);
  if (query.Result == 0) return;
  type_ = ParseRatioType(query.AuxText());
  up_ = ReadPart(TVRK_RatioUp);
  down_ = ReadPart(TVRK_RatioDown);
  factor_ = static_cast<double>(down_) / up_;
  if (PerSession()) credit_ = ChangeStoredCredit(0).value_or(0);
  enabled_ = true;
}

uint32_t RFTPRatios::ReadPart(uint32_t code) {
  AccountQuery query = identity_.MakeQuery(code);
  HandleAccountQuery(query);
  const std::optional<uint32_t> part =
      query.Result != 0 ? ParseUnsigned(query.AuxText()) : std::nullopt;
  return part.value_or(0) == 0 ? 1 : *part;
}

std::optional<double> RFTPRatios::ChangeStoredCredit(double change) {
  AccountQuery query = identity_.MakeQuery(TVRK_RatioCredit);
  query.SetAux(FormatFraction(change));
  HandleAccountQuery(query);
  if (query.Result == 0) return std::nullopt;
  return ParseFraction(query.AuxText());
}

bool RFTPRatios::MayDownload(std::string_view path) {
  charged_ = 0;
  if (!enabled_) return true;
  AccountQuery free = identity_.MakeQuery(TVRK_RatioFree);
  free.SetAux(path);
  HandleAccountQuery(free);
  if (free.Result != 0) return true;

  const std::optional<double> amount = CountsBytes() ? FileSize(path) : 1.0;
  if (!amount) return false;
  if (PerSession()) {
    const bool allowed = CountsBytes() ? *amount - 1 <= credit_ : credit_ >= kOneFileMinimum;
    if (!allowed) return false;
    credit_ -= *amount;
  } else {
    const double stored = ChangeStoredCredit(0).value_or(0);
    if (*amount > stored + kFileCreditSlack) return false;
    // A charge the store could not record would make the download free.
    if (!ChangeStoredCredit(-*amount)) return false;
  }
  charged_ = *amount;
  return true;
}

void RFTPRatios::Refund() {
  if (charged_ == 0) return;
  if (PerSession())
    credit_ += charged_;
  else
    ChangeStoredCredit(charged_);
  charged_ = 0;
}

void RFTPRatios::Earn(uint64_t bytes) {
  if (!enabled_ || bytes < 1) return;
  const double amount = CountsBytes() ? static_cast<double>(bytes) : 1.0;
  const double earned = factor_ * amount;
  if (PerSession())
    credit_ += earned;
  else
    ChangeStoredCredit(earned);
}

double RFTPRatios::Credit() {
  if (!enabled_ || PerSession()) return credit_;
  return ChangeStoredCredit(0).value_or(0);
}

}  // namespace tovrik
