// The one-time-password state kept per user in its `SKEYValues` key, and the
// challenge and response steps as computations on it. Reading and writing the
// key is the account store's business: these functions take the key's text
// and return the text to write.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/otp.h"

namespace tovrik {

inline constexpr std::time_t kOtpChallengeLockSeconds = 120;
inline constexpr unsigned kOtpChainLength = 999;  // sequence of a new chain's first challenge
// What an account without a usable pass phrase presents; its last key is
// sixteen decimal digits, chosen with no known response that steps to it.
inline constexpr std::string_view kOtpPlaceholderSeed = "InvalidPassword";
inline constexpr std::string_view kOtpPlaceholderKey = "0000000000000000";

struct SkeyState {
  uint64_t challenge_time = 0;   // seconds since 1970 of the open challenge, 0 for none
  uint64_t challenge_owner = 0;  // SessionId that received it, 0 for none
  std::string last_key;          // hex of the last accepted one-time password
  uint32_t sequence = 0;         // the sequence the next challenge presents
  std::string seed;
};

// Reads "time owner key sequence seed" with the conversions of
// "%lu %lu %16s %u %s" and returns how many fields were read (0 to 5); the
// fields after the first one that fails keep their values.
int ParseSkeyValues(std::string_view text, SkeyState* state);
// The key's text: the five fields separated by single blanks.
std::string FormatSkeyValues(const SkeyState& state);

// Another session got a challenge less than 120 seconds ago.
bool OtpChallengeLocked(const SkeyState& state, uint64_t session_id, std::time_t now);

// The state of a new chain for `phrase` (decoded, empty when the account has
// none): sequence 999 under a fresh seed, or the placeholder when the phrase is
// empty. `old` is the state being replaced; its seed is avoided when its
// sequence was 1, so consecutive chains never share a seed.
SkeyState OtpNewChain(OtpHash hash, std::string_view phrase, const SkeyState& old, std::time_t now);

struct OtpChallenge {
  bool locked = false;  // answer "431 ..." and write nothing
  SkeyState state;      // otherwise: write FormatSkeyValues(state), present sequence and seed
};

// Handles USER for a one-time-password account. `skey_values` is the stored
// key (nullopt when unset); `phrase` the decoded pass phrase, read only when a
// new chain starts.
OtpChallenge IssueOtpChallenge(OtpHash hash, std::optional<std::string_view> skey_values,
                               std::string_view phrase, uint64_t session_id, std::time_t now);

struct OtpCheck {
  bool accepted = false;
  std::optional<std::string> skey_values;  // text to write; nullopt leaves the key alone
};

// Checks a PASS response against the stored state. Only the session that
// received the current challenge may answer it; every answer it gives, right
// or wrong, uses the challenge up.
OtpCheck CheckOtpResponse(OtpHash hash, std::string_view skey_values, std::string_view response,
                          uint64_t session_id);

}  // namespace tovrik
