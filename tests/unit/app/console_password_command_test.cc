/*
 * Tests ReadConsolePassword on two kinds of input. A pipe is read as a single line without
 * prompts. A pseudo-terminal is driven from its master side by the test while the call blocks on
 * another thread. The terminal tests check that the password is asked twice and never echoed, that
 * echo is on again afterwards, and that two different entries give kMismatch.
 */
#include "app/console_password_command.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace tovrik {
namespace {

// Standard input that is not a terminal: one line, its end not included.
TEST(ConsolePasswordCommandTest, ReadsOneLineFromAPipe) {
  struct Case {
    std::string input;
    PasswordInput result;
    std::string password;
  } cases[] = {
      {"s3cret\n", PasswordInput::kRead, "s3cret"},
      {"s3cret\r\nignored\n", PasswordInput::kRead, "s3cret"},
      {"no line end", PasswordInput::kRead, "no line end"},
      {" spaces kept \n", PasswordInput::kRead, " spaces kept "},
      {"\n", PasswordInput::kEmpty, ""},
      {"", PasswordInput::kNoInput, ""},
  };
  for (const Case& c : cases) {
    // Each case writes all its input and closes the write end, so the reader meets end of file
    // after it; empty input gives kNoInput, while a bare line end gives kEmpty.
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ(static_cast<ssize_t>(c.input.size()), write(fds[1], c.input.data(), c.input.size()));
    close(fds[1]);
    std::string password;
    EXPECT_EQ(c.result, ReadConsolePassword(fds[0], fds[0], &password)) << c.input;
    // The password is compared only for kRead, since the other results make no promise about it.
    if (c.result == PasswordInput::kRead) {
      EXPECT_EQ(c.password, password);
    }
    close(fds[0]);
  }
}

// A terminal: two prompts, nothing echoed, the echo restored afterwards.
class TerminalPasswordTest : public ::testing::Test {
 protected:
  // openpty gives a master end that the test reads and writes, and a slave end that the code under
  // test uses as its terminal.
  void SetUp() override { ASSERT_EQ(0, openpty(&master_, &slave_, nullptr, nullptr, nullptr)); }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // Reads what the terminal shows until `what` appeared; returns all of it.
  std::string ShownUntil(const std::string& what) {
    std::string shown;
    char buffer[256];
    while (shown.find(what) == std::string::npos) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      // A read error or end of file ends the loop, so the caller gets what was shown so far.
      if (n <= 0) break;
      shown.append(buffer, static_cast<size_t>(n));
    }
    return shown;
  }
  void Type(const std::string& text) {
    ASSERT_EQ(static_cast<ssize_t>(text.size()), write(master_, text.data(), text.size()));
  }

  PasswordInput Dialog(const std::string& first, const std::string& second, std::string* shown) {
    std::string password;
    PasswordInput result = PasswordInput::kNoInput;
    // The call blocks until the answers are typed, so it runs on its own thread; the test types
    // each answer only after its prompt has appeared.
    std::thread reader([&] { result = ReadConsolePassword(slave_, slave_, &password); });
    *shown = ShownUntil("Console password: ");
    Type(first + "\n");
    *shown += ShownUntil("Again: ");
    Type(second + "\n");
    // Joining first makes the thread's writes to result and password visible here.
    reader.join();
    password_ = password;
    return result;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string password_;
};

TEST_F(TerminalPasswordTest, AsksTwiceWithoutEcho) {
  std::string shown;
  EXPECT_EQ(PasswordInput::kRead, Dialog("pa55word", "pa55word", &shown));
  EXPECT_EQ("pa55word", password_);
  // The typed password never appeared on the terminal, so echo was off while it was read.
  EXPECT_EQ(std::string::npos, shown.find("pa55word"));
  termios now{};
  ASSERT_EQ(0, tcgetattr(slave_, &now));
  // ECHO set on the slave again shows that the terminal mode was restored after reading.
  EXPECT_NE(0u, now.c_lflag & ECHO);
}

TEST_F(TerminalPasswordTest, DifferentEntriesAreRefused) {
  std::string shown;
  EXPECT_EQ(PasswordInput::kMismatch, Dialog("one", "two", &shown));
}

}  // namespace
}  // namespace tovrik
