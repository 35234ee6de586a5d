#include "session/site_arguments.h"

#include <algorithm>

#include "paths/path_text.h"
#include "util/trim.h"

namespace tovrik {

namespace {

constexpr std::string_view kQuoteBlankQuote = "\" \"";
constexpr size_t kPswdWord = 4;
constexpr size_t kExecWord = 4;
constexpr size_t kIndexWord = 5;
constexpr size_t kIndexTextMax = 110;

std::string Password(std::string_view text) {
  return std::string(TrimBlanks(text.substr(0, kSitePasswordMax)));
}

bool ParseQuoted(std::string_view argument, PasswordChange* out) {
  const size_t q1 = argument.find('"');
  const size_t q4 = argument.rfind('"');
  const size_t q2 = argument.find(kQuoteBlankQuote);
  if (q1 == std::string_view::npos || q2 == std::string_view::npos) return false;
  if (argument.find(kQuoteBlankQuote, q2 + 1) != std::string_view::npos) return false;
  if (q1 == q2 || q1 == q4) return false;
  out->old_password = Password(argument.substr(q1 + 1, q2 - q1 - 1));
  const size_t new_start = q2 + kQuoteBlankQuote.size();
  out->new_password = q4 > new_start ? Password(argument.substr(new_start, q4 - new_start)) : "";
  return true;
}

bool ParsePlain(std::string_view argument, PasswordChange* out) {
  size_t first = argument.find(' ', kPswdWord < argument.size() ? kPswdWord : argument.size());
  if (first == std::string_view::npos) return false;
  std::string_view rest = argument.substr(first);
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  const size_t second = rest.find(' ');
  if (second == std::string_view::npos) return false;
  out->old_password = std::string(rest.substr(0, std::min(second, kSitePasswordMax)));
  out->new_password = Password(rest.substr(second + 1));
  return true;
}

}  // namespace

bool ParsePasswordChange(std::string_view argument, PasswordChange* out) {
  return ParseQuoted(argument, out) || ParsePlain(argument, out);
}

bool ParseExecCommand(std::string_view argument, ExecCommand* out) {
  std::string_view rest = TrimBlanks(argument.substr(std::min(kExecWord, argument.size())));
  out->program.clear();
  out->args.clear();
  while (!rest.empty()) {
    const size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    std::string word(rest.substr(0, end));
    if (out->program.empty())
      out->program = std::move(word);
    else
      out->args.push_back(std::move(word));
    rest = TrimBlanks(rest.substr(end));
  }
  return !out->program.empty();
}

std::string IndexSearchText(std::string_view argument) {
  if (argument.size() <= kIndexWord) return {};
  return std::string(TrimBlanks(argument.substr(kIndexWord, kIndexTextMax)));
}

}  // namespace tovrik
