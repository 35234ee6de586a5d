// Who gets into the web console: the start-up token, the password, the
// session cookie, and the CSRF and origin checks of state-changing requests.

#include "console/web/console_test_fixture.h"
#include "console/web/password_hash.h"

namespace tovrik::testing {
namespace {

class ConsoleAccessTest : public WebConsoleFixture {};

// Without a session only the root answers, with the login page. The API and event routes give a
// JSON 401.
TEST_F(ConsoleAccessTest, NothingButTheLoginPageWithoutASession) {
  Start();
  httplib::Result root = Get("/");
  EXPECT_EQ(200, root->status);
  EXPECT_NE(std::string::npos, root->body.find("<title>Tovrik - Log in</title>"));
  for (const char* path : {"/api/state", "/events"}) {
    httplib::Result res = Get(path);
    EXPECT_EQ(401, res->status) << path;
    EXPECT_EQ(R"({"error":"login required"})", res->body) << path;
  }
  // A made-up cookie is no session either.
  EXPECT_EQ(401, Get("/api/state", Session("tovrik_session=00ff"))->status);
  // Pages other than the root redirect with 303 instead of answering 401.
  EXPECT_EQ(303, Get("/help")->status);
  EXPECT_EQ(303, Get("/page/users")->status);
}

TEST_F(ConsoleAccessTest, TheStartupTokenOpensASessionAndAWrongOneIsHeldBack) {
  Start();
  // A token of the right length that is not the console's own gets 401 and no cookie.
  httplib::Result bad = Get("/?token=" + std::string(64, '0'));
  EXPECT_EQ(401, bad->status);
  EXPECT_EQ("", bad->get_header_value("Set-Cookie"));

  // The console's own token redirects to the root and sets a session cookie that scripts cannot
  // read and other sites do not send.
  httplib::Result good = Get("/?token=" + console->token());
  EXPECT_EQ(303, good->status);
  EXPECT_EQ("/", good->get_header_value("Location"));
  std::string set_cookie = good->get_header_value("Set-Cookie");
  EXPECT_NE(std::string::npos, set_cookie.find("; HttpOnly; SameSite=Strict; Path=/"));
  // The cookie sent back is only the name=value part before the first attribute.
  std::string cookie = set_cookie.substr(0, set_cookie.find(';'));

  httplib::Result page = Get("/", Session(cookie));
  EXPECT_EQ(200, page->status);
  EXPECT_EQ(std::string::npos, page->body.find("Log in"));
  EXPECT_EQ("text/html; charset=utf-8", page->get_header_value("Content-Type"));
  // The one wrong token earlier left a single pause, of 1000.
  EXPECT_EQ((std::vector<int64_t>{1000}), Pauses());
  // Both attempts are in the log; the token itself is not.
  const std::string& log = window.log_text();
  EXPECT_NE(std::string::npos, log.find("Web console: wrong password from 127.0.0.1"));
  EXPECT_NE(std::string::npos, log.find("Web console: operator logged in from 127.0.0.1"));
  EXPECT_EQ(std::string::npos, log.find(console->token()));
}

TEST_F(ConsoleAccessTest, PasswordLoginNeedsTheConsolesOwnOrigin) {
  // A console started with a password hash has no start-up token.
  Start(*HashConsolePassword("pa55word"));
  EXPECT_EQ("", console->token());
  const std::string good = R"({"password":"pa55word"})";
  struct Case {
    const char* name;
    httplib::Headers headers;
    std::string body;
    int status;
  } cases[] = {
      {"NoOrigin", {}, good, 403},
      {"OtherSite", {{"Origin", "http://evil.example"}}, good, 403},
      {"OtherPort", {{"Origin", "http://127.0.0.1:1"}}, good, 403},
      {"Malformed", {{"Origin", Origin()}}, "{\"password\":", 400},
      {"NoPassword", {{"Origin", Origin()}}, R"({"user":"x"})", 400},
      {"Wrong", {{"Origin", Origin()}}, R"({"password":"guess-1"})", 401},
      {"StillWrong", {{"Origin", Origin()}}, R"({"password":"guess-2"})", 401},
      {"Good", {{"Origin", Origin()}}, good, 200},
  };
  // The cases run in order from the same address. A good password without the console's own origin
  // still gets 403, so the origin is checked before the password. Only the two wrong passwords
  // count as failures.
  for (const Case& c : cases) {
    httplib::Result res = Post("/api/login", c.body, c.headers);
    EXPECT_EQ(c.status, res->status) << c.name;
    // A cookie is set on the 200 answer and on no other.
    EXPECT_EQ(c.status == 200, !res->get_header_value("Set-Cookie").empty()) << c.name;
    if (c.status == 401) {
      EXPECT_EQ(R"({"error":"wrong password"})", res->body);
    }
  }
  // The pause grows with each failure from the same address.
  EXPECT_EQ((std::vector<int64_t>{1000, 2000}), Pauses());
  // The guessed password is not written to the log.
  EXPECT_EQ(std::string::npos, window.log_text().find("guess-1"));
}

TEST_F(ConsoleAccessTest, StateChangesNeedTheCsrfTokenAndTheOwnOrigin) {
  Start();
  std::string cookie = Login();
  // The CSRF token is read from the logged-in session's state.
  std::string csrf = State(cookie)["csrf"];
  // Command 202 switches screen logging, which starts switched on.
  const std::string toggle = R"({"id":202})";
  struct Case {
    const char* name;
    httplib::Headers headers;
    int status;
  } refused[] = {
      {"NoToken", {{"Cookie", cookie}, {"Origin", Origin()}}, 403},
      {"WrongToken", {{"Cookie", cookie}, {"X-CSRF-Token", csrf + "0"}}, 403},
      {"OtherOrigin",
       {{"Cookie", cookie}, {"X-CSRF-Token", csrf}, {"Origin", "http://evil.example"}},
       403},
      {"NoSession", {{"X-CSRF-Token", csrf}, {"Origin", Origin()}}, 401},
  };
  // Each refusal leaves screen logging on. A missing or wrong token, or a foreign origin, gives
  // 403; a missing cookie gives 401 even with a good token.
  for (const Case& c : refused) {
    EXPECT_EQ(c.status, Post("/api/command", toggle, c.headers)->status) << c.name;
    EXPECT_EQ(true, State(cookie)["view"]["screen_logging"]) << c.name;  // nothing changed
  }
  // A script without an Origin header but with the token is a good client.
  httplib::Result res = Post("/api/command", toggle, {{"Cookie", cookie}, {"X-CSRF-Token", csrf}});
  EXPECT_EQ(200, res->status);
  EXPECT_EQ(false, State(cookie)["view"]["screen_logging"]);
}

TEST_F(ConsoleAccessTest, EverySessionHasItsOwnCsrfTokenAndLogoutEndsIt) {
  Start();
  std::string first = Login();
  std::string second = Login();
  // Two logins make two sessions, each with a different CSRF token.
  EXPECT_NE(State(first)["csrf"], State(second)["csrf"]);
  // The first session's token does not work for the second.
  std::string first_csrf = State(first)["csrf"];
  EXPECT_EQ(
      403, Post("/api/command", R"({"id":202})", {{"Cookie", second}, {"X-CSRF-Token", first_csrf}})
               ->status);
  httplib::Result out = Post("/api/logout", "", Writer(first));
  EXPECT_EQ(200, out->status);
  // Logout expires the cookie with Max-Age=0 and ends only the session the request came from.
  EXPECT_NE(std::string::npos, out->get_header_value("Set-Cookie").find("Max-Age=0"));
  EXPECT_EQ(401, Get("/api/state", Session(first))->status);
  EXPECT_EQ(200, Get("/api/state", Session(second))->status);
}

TEST_F(ConsoleAccessTest, ANameThatIsNotTheConsolesOwnGetsNothing) {
  Start();
  std::string cookie = Login();
  // A valid cookie sent with a Host that is not the console's own gets no state.
  httplib::Headers rebound = {{"Cookie", cookie}, {"Host", "rebound.example:80"}};
  httplib::Result res = Get("/api/state", rebound);
  EXPECT_EQ(403, res->status);
  EXPECT_EQ(R"({"error":"unknown host"})", res->body);
}

TEST_F(ConsoleAccessTest, TheConsoleServesOnlyOnLoopback) {
  console = std::make_unique<WebConsole>(window, ConsoleHub::Actions{});
  // An address that is not loopback is refused without listening, and the reason goes to the log.
  EXPECT_FALSE(console->Start({"0.0.0.0", 0, ""}));
  EXPECT_FALSE(console->running());
  EXPECT_NE(std::string::npos,
            window.log_text().find("Web console not started: 0.0.0.0 is not a loopback address"));
}

TEST_F(ConsoleAccessTest, APortInUseIsALogLine) {
  Start();
  WebConsole second(window, ConsoleHub::Actions{});
  // A second console on the port the first one holds cannot listen, and the log line names the
  // address and port.
  EXPECT_FALSE(second.Start({"127.0.0.1", console->port(), ""}));
  EXPECT_NE(std::string::npos, window.log_text().find("Web console not started: cannot listen on "
                                                      "127.0.0.1 port " +
                                                      std::to_string(console->port())));
}

}  // namespace
}  // namespace tovrik::testing
