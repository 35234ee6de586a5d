// One-time password responses: the six-word form, the hex form and the
// decoder that takes either. A value decoded from either form must encode
// back to a text that decodes to the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "accounts/otp.h"
#include "fuzz_input.h"

namespace {

void CheckRoundTrip(const tovrik::OtpValue& value) {
  tovrik::OtpValue again{};
  if (!tovrik::OtpFromHex(tovrik::OtpToHex(value), &again) || again != value)
    tovrik::fuzz::PropertyFailed();
  if (!tovrik::OtpFromWords(tovrik::OtpToWords(value), &again) || again != value)
    tovrik::fuzz::PropertyFailed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tovrik::OtpValue value{};
  if (tovrik::OtpFromHex(text, &value)) CheckRoundTrip(value);
  if (tovrik::OtpFromWords(text, &value)) CheckRoundTrip(value);
  if (tovrik::DecodeOtpResponse(text, &value)) CheckRoundTrip(value);
  return 0;
}
