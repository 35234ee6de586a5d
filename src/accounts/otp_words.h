// The 2048-word dictionary that turns 11-bit groups into words for RFC 2289
// six-word one-time passwords.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovrik {

inline constexpr size_t kOtpWordCount = 2048;
// Entries below this index have one to three letters, the others four.
inline constexpr size_t kOtpShortWordCount = 571;

// The upper-case word with number `index` (< kOtpWordCount).
std::string_view OtpWord(size_t index);

// The number of an upper-case word, searched among the entries of its length
// class only; -1 when it is not in the dictionary.
int FindOtpWord(std::string_view word);

}  // namespace tovrik
