// MatchMask and MatchIpMask on any mask and name. The first byte chooses
// the matcher; the rest is "mask\x01name" (plus "\x01host" for IP masks).
// MatchMask promises a run time linear in the lengths (libFuzzer's time-out
// catches a matcher that backtracks) and that "*" matches every name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "server/match_ip_mask.h"
#include "util/match_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovrik::fuzz::FuzzInput in(data, size);
  const bool ip = in.Byte() & 1;  // odd: an IP mask
  const std::string mask(in.Part());
  const std::string name(in.Part());
  if (!ip) {
    tovrik::MatchMask(name, mask);
    if (!tovrik::MatchMask(name, "*")) tovrik::fuzz::PropertyFailed();
    return 0;
  }
  const std::string host(in.Rest());
  tovrik::IpMaskFlags flags;
  bool matched = tovrik::MatchIpMask(mask, name, host, flags);
  // An empty mask matches nothing. (A name mask may still match by its
  // address parts: "*.*.*.*.example.com" covers every address.)
  if (mask.empty() && matched) tovrik::fuzz::PropertyFailed();
  return 0;
}
