// printf-style filling of table texts, checked at run time.
//
// The texts come from the string table, not from the source, so the compiler
// cannot check them against the arguments. FormatText parses the text's
// conversions itself and hands snprintf one conversion at a time with the
// argument converted to exactly the type that conversion reads (an int for
// "%lu" is widened, a uint64_t for "%u" narrowed, an integer for "%f" made a
// double). A text whose conversions do not fit the arguments (their count, a
// string for a number or the reverse, a floating point value for an integer)
// is returned unfilled instead of being handed to snprintf.
//
// Supported: flags "-+ #0", a decimal width and precision, the length
// modifiers hh h l ll j z t (L for floating point) and the conversions
// d i u o x X c f F e E g G a A s p, plus "%%". Anything else ("*" widths,
// "%n", "%I64d", "%Name" variables) makes the text unfit for filling.
//
// Stateless; safe from any thread. A FormatArg refers to the caller's string
// and must not outlive the call it is made for.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovrik {

// One argument of FormatText: a number, a string or a pointer.
class FormatArg {
 public:
  template <std::signed_integral T>
  FormatArg(T value) : value_(static_cast<int64_t>(value)) {}
  template <std::unsigned_integral T>
  FormatArg(T value) : value_(static_cast<uint64_t>(value)) {}
  template <std::floating_point T>
  FormatArg(T value) : value_(static_cast<long double>(value)) {}
  FormatArg(const char* text) : value_(std::string_view(text ? text : "(null)")) {}
  FormatArg(std::string_view text) : value_(text) {}
  FormatArg(const std::string& text) : value_(std::string_view(text)) {}
  FormatArg(const void* pointer) : value_(pointer) {}

  using Value = std::variant<int64_t, uint64_t, long double, std::string_view, const void*>;
  const Value& value() const { return value_; }

 private:
  Value value_;
};

enum class ConversionKind { kSigned, kUnsigned, kChar, kFloating, kString, kPointer, kInvalid };

// One "%..." conversion found in a text ("%%" is not one).
struct Conversion {
  std::string_view text;    // the whole conversion, e.g. "%06u"
  std::string_view length;  // its length modifier, e.g. "l" in "%lu"
  ConversionKind kind;
};

// The conversions of `text` in order. An unsupported one is reported with
// kind kInvalid and ends the list.
std::vector<Conversion> ParseConversions(std::string_view text);

std::string FormatTextArgs(std::string_view text, std::span<const FormatArg> args);

template <typename... Args>
std::string FormatText(std::string_view text, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatTextArgs(text, list);
}

}  // namespace tovrik
