// The tasks of the command line that run instead of the server: --help,
// --version, --check-config, --hash-password, --otp-phrase, and the usage
// error for a switch that means nothing.
//
// Main thread; before anything of the server exists.
#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"
#include "config/global_settings.h"

namespace tovrik {

// What `tovrik --help` prints.
std::string UsageText();

// The exit code of the task `command_line` asks for, or none when the
// server is to start. Unknown switches exit with 2 after the usage.
std::optional<int> RunOperatorCommand(const CommandLine& command_line);

// The stored `Password` value for `password` as the settings ask
// (EncryptPasswords, PasswordHash); none when it cannot be made.
std::optional<std::string> StoredFormOfPassword(const GlobalSettings& settings,
                                                const std::string& password);
// The stored pass phrase of a one-time-password account.
std::optional<std::string> StoredFormOfOtpPhrase(const GlobalSettings& settings,
                                                 const std::string& phrase);

}  // namespace tovrik
