#include "log/text_format.h"

#include <cstddef>
#include <cstdio>
#include <optional>

#include "util/number_scan.h"

namespace tovrik {
namespace {

constexpr std::string_view kFlags = "-+ #0";

struct ConversionClass {
  char letter;
  ConversionKind kind;
};

constexpr ConversionClass kConversionClasses[] = {
    {'d', ConversionKind::kSigned},   {'i', ConversionKind::kSigned},
    {'u', ConversionKind::kUnsigned}, {'o', ConversionKind::kUnsigned},
    {'x', ConversionKind::kUnsigned}, {'X', ConversionKind::kUnsigned},
    {'c', ConversionKind::kChar},     {'f', ConversionKind::kFloating},
    {'F', ConversionKind::kFloating}, {'e', ConversionKind::kFloating},
    {'E', ConversionKind::kFloating}, {'g', ConversionKind::kFloating},
    {'G', ConversionKind::kFloating}, {'a', ConversionKind::kFloating},
    {'A', ConversionKind::kFloating}, {'s', ConversionKind::kString},
    {'p', ConversionKind::kPointer},
};

ConversionKind KindOf(char letter) {
  for (const ConversionClass& c : kConversionClasses) {
    if (c.letter == letter) return c.kind;
  }
  return ConversionKind::kInvalid;
}

size_t SkipDigits(std::string_view text, size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

// `format` is one conversion that ScanConversion accepted and `value` has the
// type it reads, which is the check the compiler cannot make here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
std::string Snprintf(const std::string& format, T value) {
  char small[64];
  const int n = std::snprintf(small, sizeof small, format.c_str(), value);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, format.c_str(), value);
  return out;
}
#pragma GCC diagnostic pop

std::optional<long double> AsNumber(const FormatArg& arg) {
  const FormatArg::Value& v = arg.value();
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<long double>(*i);
  if (const auto* u = std::get_if<uint64_t>(&v)) return static_cast<long double>(*u);
  if (const auto* f = std::get_if<long double>(&v)) return *f;
  return std::nullopt;
}

// The integer an integer conversion reads: integers keep their bits, so -1
// for "%u" prints as printf would. A floating point value is refused rather
// than rounded one way or another.
std::optional<uint64_t> AsIntegerBits(const FormatArg& arg) {
  const FormatArg::Value& v = arg.value();
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<uint64_t>(*i);
  if (const auto* u = std::get_if<uint64_t>(&v)) return *u;
  return std::nullopt;
}

struct IntegerType {
  std::string_view length;
  std::string (*format_signed)(const std::string&, uint64_t);
  std::string (*format_unsigned)(const std::string&, uint64_t);
};

template <typename S, typename U>
constexpr IntegerType MakeIntegerType(std::string_view length) {
  return {length,
          [](const std::string& format, uint64_t bits) {
            return Snprintf(format, static_cast<S>(static_cast<int64_t>(bits)));
          },
          [](const std::string& format, uint64_t bits) {
            return Snprintf(format, static_cast<U>(bits));
          }};
}

// "hh" and "h" read an int after promotion; printf narrows it itself.
constexpr IntegerType kIntegerTypes[] = {
    MakeIntegerType<int, unsigned>(""),
    MakeIntegerType<int, unsigned>("hh"),
    MakeIntegerType<int, unsigned>("h"),
    MakeIntegerType<long, unsigned long>("l"),
    MakeIntegerType<long long, unsigned long long>("ll"),
    MakeIntegerType<intmax_t, uintmax_t>("j"),
    MakeIntegerType<ptrdiff_t, size_t>("z"),
    MakeIntegerType<ptrdiff_t, size_t>("t"),
};

const IntegerType* FindIntegerType(std::string_view length) {
  for (const IntegerType& type : kIntegerTypes) {
    if (type.length == length) return &type;
  }
  return nullptr;
}

bool LengthFits(ConversionKind kind, std::string_view length) {
  switch (kind) {
    case ConversionKind::kSigned:
    case ConversionKind::kUnsigned:
      return FindIntegerType(length) != nullptr;
    case ConversionKind::kFloating:
      return length.empty() || length == "l" || length == "L";
    default:
      return length.empty();
  }
}

// Reads the conversion that starts with the "%" at `start` (not "%%").
Conversion ScanConversion(std::string_view text, size_t start) {
  size_t pos = start + 1;
  while (pos < text.size() && kFlags.find(text[pos]) != std::string_view::npos) ++pos;
  pos = SkipDigits(text, pos);
  if (pos < text.size() && text[pos] == '.') pos = SkipDigits(text, pos + 1);
  const size_t length_start = pos;
  while (pos < text.size() && std::string_view("hljztL").find(text[pos]) != std::string_view::npos)
    ++pos;
  const std::string_view length = text.substr(length_start, pos - length_start);
  if (pos >= text.size()) return {text.substr(start), length, ConversionKind::kInvalid};
  ConversionKind kind = KindOf(text[pos]);
  if (kind != ConversionKind::kInvalid && !LengthFits(kind, length))
    kind = ConversionKind::kInvalid;
  return {text.substr(start, pos + 1 - start), length, kind};
}

std::optional<std::string> FormatInteger(const Conversion& c, const std::string& format,
                                         const FormatArg& arg) {
  const std::optional<uint64_t> bits = AsIntegerBits(arg);
  if (!bits) return std::nullopt;
  const IntegerType* type = FindIntegerType(c.length);
  if (!type) return std::nullopt;
  return c.kind == ConversionKind::kSigned ? type->format_signed(format, *bits)
                                           : type->format_unsigned(format, *bits);
}

std::optional<std::string> FormatOne(const Conversion& c, const FormatArg& arg) {
  const std::string format(c.text);
  switch (c.kind) {
    case ConversionKind::kSigned:
    case ConversionKind::kUnsigned:
      return FormatInteger(c, format, arg);
    case ConversionKind::kChar: {
      const std::optional<uint64_t> bits = AsIntegerBits(arg);
      if (!bits) return std::nullopt;
      return Snprintf(format, static_cast<int>(static_cast<int64_t>(*bits)));
    }
    case ConversionKind::kFloating: {
      const std::optional<long double> number = AsNumber(arg);
      if (!number) return std::nullopt;
      if (c.length == "L") return Snprintf(format, *number);
      return Snprintf(format, static_cast<double>(*number));
    }
    case ConversionKind::kString: {
      const auto* text = std::get_if<std::string_view>(&arg.value());
      if (!text) return std::nullopt;
      return Snprintf(format, std::string(*text).c_str());
    }
    case ConversionKind::kPointer: {
      const auto* pointer = std::get_if<const void*>(&arg.value());
      if (!pointer) return std::nullopt;
      return Snprintf(format, *pointer);
    }
    case ConversionKind::kInvalid:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Conversion> ParseConversions(std::string_view text) {
  std::vector<Conversion> out;
  for (size_t pos = text.find('%'); pos != std::string_view::npos; pos = text.find('%', pos)) {
    if (pos + 1 < text.size() && text[pos + 1] == '%') {
      pos += 2;
      continue;
    }
    out.push_back(ScanConversion(text, pos));
    if (out.back().kind == ConversionKind::kInvalid) break;
    pos += out.back().text.size();
  }
  return out;
}

std::string FormatTextArgs(std::string_view text, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(text.size() + 32);
  size_t next_arg = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t percent = text.find('%', pos);
    out.append(text.substr(pos, percent - pos));
    if (percent == std::string_view::npos) break;
    if (percent + 1 < text.size() && text[percent + 1] == '%') {
      out.push_back('%');
      pos = percent + 2;
      continue;
    }
    const Conversion c = ScanConversion(text, percent);
    if (next_arg >= args.size()) return std::string(text);
    std::optional<std::string> piece = FormatOne(c, args[next_arg++]);
    if (!piece) return std::string(text);
    out += *piece;
    pos = percent + c.text.size();
  }
  if (next_arg != args.size()) return std::string(text);
  return out;
}

}  // namespace tovrik
