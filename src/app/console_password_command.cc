/*
 * Reads the web console password and stores its hash in the configuration file.
 * ReadConsolePassword reads the input and returns a PasswordInput result, which
 * RunConsolePasswordCommand turns into messages and exit codes. On a terminal the password is read
 * twice with echo off, and EchoOff restores the terminal on every return path through its
 * destructor. The file is located, and created if missing, before anything is read, so a failure
 * there never asks for a password.
 */
#include "app/console_password_command.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "app/config_location.h"
#include "config/global_keys.h"
#include "config/ini_file.h"
#include "console/web/password_hash.h"

namespace tovrik {

namespace {

// Repeats until every byte is written, since write may take only part; it stops silently on an
// error or a zero-length write.
void Write(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// One line without its end; false at the end of input before any character.
bool ReadLine(int fd, std::string* line) {
  line->clear();
  bool any = false;
  char c;
  // One byte per read, so nothing past the newline is taken from the descriptor and the second
  // prompt still finds its own line.
  while (::read(fd, &c, 1) == 1) {
    any = true;
    if (c == '\n') break;
    line->push_back(c);
  }
  // Only one trailing CR is removed: "abc\r\n" gives "abc".
  if (!line->empty() && line->back() == '\r') line->pop_back();
  // A last line without a newline still counts ("abc" at end of input gives true), and a lone "\n"
  // gives true with an empty line.
  return any;
}

// Echo off for the life of the object (a terminal only).
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    // When `fd` is not a terminal or its settings cannot be read, echo stays as it is and the
    // destructor does nothing.
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH discards input not yet read before echo goes off.
    active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    // Settings are restored only when the change was actually applied.
    if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  // Copying is deleted because each copy would restore the saved settings again.
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

bool Prompt(int in_fd, int prompt_fd, std::string_view text, std::string* line) {
  Write(prompt_fd, text);
  bool read = ReadLine(in_fd, line);
  Write(prompt_fd, "\n");  // the Enter the terminal did not echo
  return read;
}

}  // namespace

PasswordInput ReadConsolePassword(int in_fd, int prompt_fd, std::string* password) {
  // Without a terminal there is no prompt and no confirmation: a single line is the answer.
  if (!isatty(in_fd)) {
    if (!ReadLine(in_fd, password)) return PasswordInput::kNoInput;
    return password->empty() ? PasswordInput::kEmpty : PasswordInput::kRead;
  }
  // From here on, each return below restores echo when `echo_off` is destroyed.
  EchoOff echo_off(in_fd);
  std::string again;
  if (!Prompt(in_fd, prompt_fd, "Console password: ", password)) return PasswordInput::kNoInput;
  if (password->empty()) return PasswordInput::kEmpty;
  if (!Prompt(in_fd, prompt_fd, "Again: ", &again)) return PasswordInput::kNoInput;
  return again == *password ? PasswordInput::kRead : PasswordInput::kMismatch;
}

int RunConsolePasswordCommand(const CommandLine& command_line) {
  ConfigLocation location = LocateConfigFile(ConfigSearchForProcess(command_line.config_file));
  if (location.config_path.empty()) {
    std::fprintf(stderr, "tovrik: the configuration file can neither be found nor created\n");
    return 1;
  }
  std::string password;
  switch (ReadConsolePassword(STDIN_FILENO, STDERR_FILENO, &password)) {
    case PasswordInput::kRead:
      break;
    case PasswordInput::kMismatch:
      std::fprintf(stderr, "tovrik: the passwords differ; nothing was changed\n");
      return 1;
    case PasswordInput::kEmpty:
    case PasswordInput::kNoInput:
      std::fprintf(stderr, "tovrik: no password given; nothing was changed\n");
      return 1;
  }
  // A hashing failure ends the command before the file is touched.
  std::optional<std::string> hash = HashConsolePassword(password);
  if (!hash) {
    std::fprintf(stderr, "tovrik: the password cannot be hashed\n");
    return 1;
  }
  // Only console_password is set; the other fields keep their defaults.
  GlobalSettings settings;
  settings.console_password = *hash;
  if (!WriteGlobalKey(IniFile::ForPath(location.config_path), settings, "ConsolePassword")) {
    std::fprintf(stderr, "tovrik: cannot write %s\n", location.config_path.c_str());
    return 1;
  }
  std::printf("Console password stored in %s\n", location.config_path.c_str());
  return 0;
}

}  // namespace tovrik
