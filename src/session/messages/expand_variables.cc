#include "session/messages/expand_variables.h"

#include "platform/clock.h"
#include "session/messages/variable_table.h"

namespace tovrik {

namespace {

// Appends without ever holding more than kExpandedTextMax characters, so a
// long value (a deep directory, a host name) cannot push the line past what
// a reply may carry.
void AppendBounded(std::string* out, std::string_view part) {
  const size_t room = kExpandedTextMax - out->size();
  out->append(part.substr(0, room));
}

}  // namespace

std::string ExpandVariables(std::string_view text, const VariableSource& source) {
  const VariableContext context{source, platform::ProcessClock().WallTime()};
  std::string out;
  size_t i = 0;
  while (i < text.size() && out.size() < kExpandedTextMax) {
    const size_t percent = text.find('%', i);
    AppendBounded(&out, text.substr(i, percent == std::string_view::npos ? percent : percent - i));
    if (percent == std::string_view::npos) break;
    const std::string_view rest = text.substr(percent + 1);
    if (const TextVariable* variable = MatchVariable(rest)) {
      AppendBounded(&out, variable->value(context));
      i = percent + 1 + variable->name.size();
    } else {
      // The "%" and the character after it stay as they are ("%%" too).
      const size_t kept = rest.empty() ? 1 : 2;
      AppendBounded(&out, text.substr(percent, kept));
      i = percent + kept;
    }
  }
  return out;
}

}  // namespace tovrik
