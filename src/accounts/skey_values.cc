#include "accounts/skey_values.h"

#include <cstdio>
#include <string>

namespace tovrik {

namespace {

constexpr int kFieldCount = 5;
constexpr unsigned kChainSteps = kOtpChainLength + 1;  // the stored key is one step past 999

static_assert(sizeof(unsigned long) == sizeof(uint64_t));

// The seed is taken as the whole next word: the format's plain "%s" has no
// width, and a fixed buffer here could be overrun by a hand-edited file.
std::string_view NextToken(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_first_of(" \t\n\v\f\r", start);
  return text.substr(start, end == std::string_view::npos ? end : end - start);
}

SkeyState PlaceholderState() {
  SkeyState state;
  state.last_key = kOtpPlaceholderKey;
  state.seed = kOtpPlaceholderSeed;
  return state;
}

}  // namespace

int ParseSkeyValues(std::string_view text, SkeyState* state) {
  // sscanf gives the exact conversions of the stored format (signs, leading
  // blanks, the 16-character cut of the key).
  const std::string line(text);
  unsigned long time = 0, owner = 0;
  char key[17] = "";
  unsigned sequence = 0;
  int consumed = -1;
  int fields =
      std::sscanf(line.c_str(), "%lu %lu %16s %u %n", &time, &owner, key, &sequence, &consumed);
  if (fields < 0) fields = 0;
  if (fields >= 1) state->challenge_time = time;
  if (fields >= 2) state->challenge_owner = owner;
  if (fields >= 3) state->last_key = key;
  if (fields >= 4) state->sequence = sequence;
  if (fields < 4 || consumed < 0) return fields;
  const std::string_view seed = NextToken(std::string_view(line).substr(consumed));
  if (seed.empty()) return fields;
  state->seed = seed;
  return kFieldCount;
}

std::string FormatSkeyValues(const SkeyState& state) {
  return std::to_string(state.challenge_time) + ' ' + std::to_string(state.challenge_owner) + ' ' +
         state.last_key + ' ' + std::to_string(state.sequence) + ' ' + state.seed;
}

bool OtpChallengeLocked(const SkeyState& state, uint64_t session_id, std::time_t now) {
  return state.challenge_time != 0 && state.challenge_owner != session_id &&
         static_cast<uint64_t>(now) < state.challenge_time + kOtpChallengeLockSeconds;
}

SkeyState OtpNewChain(OtpHash hash, std::string_view phrase, const SkeyState& old,
                      std::time_t now) {
  if (phrase.empty()) return PlaceholderState();
  SkeyState state;
  state.seed = NewSeed(now, old.sequence == 1 ? std::string_view(old.seed) : std::string_view());
  OtpValue key;
  OtpInitialHash(hash, state.seed, phrase, &key);  // NewSeed's seeds always qualify
  state.last_key = OtpToHex(OtpSteps(key, hash, kChainSteps));
  state.sequence = kOtpChainLength;
  return state;
}

OtpChallenge IssueOtpChallenge(OtpHash hash, std::optional<std::string_view> skey_values,
                               std::string_view phrase, uint64_t session_id, std::time_t now) {
  OtpChallenge challenge;
  SkeyState& state = challenge.state;
  const int fields = skey_values ? ParseSkeyValues(*skey_values, &state) : 0;
  if (fields < kFieldCount || state.sequence < 2) state = OtpNewChain(hash, phrase, state, now);
  if (OtpChallengeLocked(state, session_id, now)) {
    challenge.locked = true;
    return challenge;
  }
  state.challenge_time = static_cast<uint64_t>(now);
  state.challenge_owner = session_id;
  return challenge;
}

OtpCheck CheckOtpResponse(OtpHash hash, std::string_view skey_values, std::string_view response,
                          uint64_t session_id) {
  OtpCheck check;
  if (response.empty()) return check;
  SkeyState state;
  if (ParseSkeyValues(skey_values, &state) < kFieldCount) return check;
  if (state.challenge_owner != session_id) return check;

  OtpValue given;
  if (DecodeOtpResponse(response, &given) && OtpToHex(OtpStep(given, hash)) == state.last_key) {
    check.accepted = true;
    state.last_key = OtpToHex(given);
    --state.sequence;
  }
  state.challenge_time = 0;
  state.challenge_owner = 0;
  check.skey_values = FormatSkeyValues(state);
  return check;
}

}  // namespace tovrik
