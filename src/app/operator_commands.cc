/*
 * Decides from the parsed command line whether a one-shot task runs instead of the server, and
 * runs it. RunOperatorCommand tests the flags in fixed order (unknown switches, help, version,
 * check-config, hash-password, otp-phrase, console-password), so the first one set wins, and none
 * means the server starts. The two stored-form tasks read a secret, load the GLOBAL settings of
 * the file the server would use, and print the value StoredPasswordFor computes, which operators
 * paste in as Password=.
 */
#include "app/operator_commands.h"

#include <unistd.h>

#include <cstdio>

#include "accounts/password_check.h"
#include "app/config_check.h"
#include "app/config_location.h"
#include "app/console_password_command.h"
#include "app/tovrik_app.h"
#include "config/global_keys.h"

namespace tovrik {

namespace {

// The same text goes to standard output for --help and to standard error after a usage error.
constexpr char kUsage[] =
    "Usage: tovrik [switches] [FILE.INI]\n"
    "       tovrik --check-config FILE.INI\n"
    "       tovrik --hash-password | --otp-phrase | --console-password [FILE.INI]\n"
    "\n"
    "Runs the FTP server with the configuration file FILE.INI (default: TOVRIK.INI\n"
    "beside the program).\n"
    "\n"
    "Switches (also written /x; only the letter counts, in either case):\n"
    "  -h                  start hidden: no web console\n"
    "  -i                  start iconic\n"
    "  -u                  exit without asking\n"
    "  -s                  do not start when another instance runs with FILE.INI\n"
    "\n"
    "Tasks (print and exit):\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "  --check-config FILE check FILE and print each problem with its line;\n"
    "                      exit status 1 when there is an error\n"
    "  --hash-password     read a password from standard input and print the value\n"
    "                      to store as Password= (EncryptPasswords, PasswordHash)\n"
    "  --otp-phrase        read a one-time-password pass phrase and print the value\n"
    "                      to store as Password= (EncryptPasswords, PassphraseKey)\n"
    "  --console-password  ask for the web console's password and store its hash\n";

// The GLOBAL settings of the file the server would use; the file is not
// created when it is missing (its defaults apply).
GlobalSettings SettingsOfProcessFile(const CommandLine& command_line) {
  // Only ResolveConfigLocation is called, unlike the console-password command, which goes through
  // LocateConfigFile.
  ConfigLocation location = ResolveConfigLocation(ConfigSearchForProcess(command_line.config_file));
  return LoadGlobalSettings(location.config_path);
}

int PrintStoredForm(const CommandLine& command_line, bool otp) {
  std::string secret;
  // Any result other than kRead, including two differing entries on a terminal, is reported as
  // nothing given.
  if (ReadConsolePassword(STDIN_FILENO, STDERR_FILENO, &secret) != PasswordInput::kRead) {
    std::fprintf(stderr, "tovrik: no %s given\n", otp ? "pass phrase" : "password");
    return 1;
  }
  // The settings are read only after the secret has been entered.
  const GlobalSettings settings = SettingsOfProcessFile(command_line);
  const std::optional<std::string> stored =
      otp ? StoredFormOfOtpPhrase(settings, secret) : StoredFormOfPassword(settings, secret);
  if (!stored) {
    std::fprintf(stderr, "tovrik: the stored form cannot be made\n");
    return 1;
  }
  // Only the stored form goes to standard output, while prompts go to standard error, so a script
  // can capture the value alone.
  std::printf("%s\n", stored->c_str());
  return 0;
}

}  // namespace

std::string UsageText() {
  return kUsage;
}

std::optional<std::string> StoredFormOfPassword(const GlobalSettings& settings,
                                                const std::string& password) {
  // The salt comes from NewPasswordSalt, which is told whether yescrypt hashing is set.
  return StoredPasswordFor(PasswordType::kRegular, password, settings.encrypt_passwords,
                           settings.passphrase_key, NewPasswordSalt(settings.yescrypt_passwords()));
}

std::optional<std::string> StoredFormOfOtpPhrase(const GlobalSettings& settings,
                                                 const std::string& phrase) {
  // The one-time-password form gets an empty salt.
  return StoredPasswordFor(PasswordType::kOtpMd5, phrase, settings.encrypt_passwords,
                           settings.passphrase_key, "");
}

std::optional<int> RunOperatorCommand(const CommandLine& command_line) {
  // Unknown switches are checked first, so they fail even together with --help; each is named
  // before the usage, and the exit code is 2.
  if (!command_line.unknown.empty()) {
    for (const std::string& arg : command_line.unknown)
      std::fprintf(stderr, "tovrik: unknown option %s\n", arg.c_str());
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if (command_line.show_help) {
    std::printf("%s", kUsage);
    return 0;
  }
  if (command_line.show_version) {
    std::printf("%s %s\n", RTovrikApp::kBanner, RTovrikApp::kVersionText);
    return 0;
  }
  if (command_line.check_config) {
    // A missing file is a usage error (exit code 2), kept apart from the exit code 1 the check
    // gives for errors in the file.
    if (command_line.check_config_file.empty()) {
      std::fprintf(stderr, "tovrik: --check-config needs a file\n%s", kUsage);
      return 2;
    }
    return RunCheckConfigCommand(command_line.check_config_file);
  }
  if (command_line.hash_password) return PrintStoredForm(command_line, false);
  if (command_line.otp_phrase) return PrintStoredForm(command_line, true);
  if (command_line.set_console_password) return RunConsolePasswordCommand(command_line);
  // No task was asked for, so the caller starts the server.
  return std::nullopt;
}

}  // namespace tovrik
