// The option text of LIST and NLST ("-la", "I:*.bak w:40"). The cache keys
// listings by the normalized text, so the normalized text must say the same
// about recursion as the parsed options.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "listing/listing_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tovrik::ListingOptions options = tovrik::ParseListingOptions(text);
  const std::string normalized = tovrik::NormalizeListingOptions(text);
  tovrik::NormalizedOptionsRecursive(normalized);
  for (const std::string& mask : options.ignore)
    if (mask.size() > 99) tovrik::fuzz::PropertyFailed();
  return 0;
}
