// The keys the Users and Groups setup pages edit in an account section, how
// each one is checked and written, and where an account inherits a value
// from (its group, then the default account).
//
// Pure functions over a parsed file; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_document.h"

namespace tovrik {

enum class AccountFieldKind : uint8_t {
  kBool,      // "YES" / "NO" (any true or false word read back)
  kInt,       // "%d"
  kUnsigned,  // "%lu"
  kText,      // one line
  kChoice,    // one of `choices`, compared without regard to letter case
};

struct AccountFieldDef {
  std::string_view key;
  AccountFieldKind kind;
  bool users_only = false;    // Group: a group has no group
  std::string_view built_in;  // what an unset key acts like, as shown
  std::span<const std::string_view> choices = {};
};

// The plain keys of both pages, in the order of the reference.
std::span<const AccountFieldDef> AccountFields();

// The numbered lists of an account, and the pseudo field of the quota.
inline constexpr std::string_view kAccessPrefix = "Access";
inline constexpr std::string_view kIpRulePrefix = "IP";
inline constexpr std::string_view kQuotaKey = "QuotaMaxCurrent";
inline constexpr std::string_view kQuotaField = "QuotaMax";

// Why `text` (already trimmed, not empty) is no value of the field; empty
// when it is one.
std::string AccountFieldProblem(const AccountFieldDef& def, std::string_view text);

// The text to store for an accepted value: booleans as "YES" / "NO", the
// choice as the table spells it, anything else as it is.
std::string AccountFieldStored(const AccountFieldDef& def, std::string_view text);

// Why an `Access<n>` rule ("path,letters", split at the last comma) or an
// `IP<n>` rule ("A,mask" / "D,mask") cannot be stored; empty when it can.
std::string AccessRuleProblem(std::string_view rule);
std::string IpRuleProblem(std::string_view rule);

// "maximum,used" of QuotaMaxCurrent; a part that is not a number is 0.
struct QuotaValue {
  int64_t max = 0;
  int64_t used = 0;
};
QuotaValue ParseQuota(std::string_view text);

// Kinds of account sections the pages list.
enum class AccountRole : uint8_t { kUser, kDefault, kAnonymous, kHome, kGroup };

AccountRole RoleOfSection(std::string_view section);

// The sections an account's values come from, its own first: a user (also a
// per-IP-home one) then its group (when its own `Group` is set) and the
// default account; a group then the default account; the anonymous and
// the default account only themselves.
std::vector<std::string> InheritanceChain(const IniDocument& doc, std::string_view section);

}  // namespace tovrik
