// The text variables: each name with the function that prints its value, in
// the order in which a "%" is matched against them. The first name the text
// after the "%" starts with wins, so order matters wherever one text could
// begin with two names.
//
// Static data; the values read the server state, so main thread only.
#pragma once

#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "session/messages/variable_source.h"

namespace tovrik {

// What one expansion works with: the session, and the wall clock read once,
// so that every variable of one text shows the same moment.
struct VariableContext {
  const VariableSource& source;
  time_t clock;
};

using VariableValue = std::string (*)(const VariableContext& context);

struct TextVariable {
  std::string_view name;
  VariableValue value;
};

// All variables in matching order.
std::span<const TextVariable> TextVariables();

// The first variable (in matching order) whose whole name `text` begins
// with, ignoring ASCII case; null when there is none.
const TextVariable* MatchVariable(std::string_view text);

}  // namespace tovrik
