// "tovrik --console-password [FILE.INI]": asks for the web console's
// operator password and stores its yescrypt hash as ConsolePassword in the
// configuration file (found as at start-up), then exits. On a terminal the
// password is asked for twice without echo; otherwise one line is read from
// standard input (for scripts: echo "$PW" | tovrik --console-password ...).
//
// Main thread; runs instead of the server.
#pragma once

#include <string>

#include "app/command_line.h"

namespace tovrik {

enum class PasswordInput {
  kRead,      // one password, confirmed on a terminal
  kMismatch,  // the two entries on a terminal differ
  kEmpty,     // an empty line
  kNoInput,   // end of input before a line
};

// Reads the password from `in_fd`; prompts go to `prompt_fd`. A terminal
// gets two prompts with echo off (restored afterwards); anything else gives
// one line. The line end (LF or CR LF) is not part of the password.
PasswordInput ReadConsolePassword(int in_fd, int prompt_fd, std::string* password);

// The whole command; returns the process exit code (0 when stored).
int RunConsolePasswordCommand(const CommandLine& command_line);

}  // namespace tovrik
