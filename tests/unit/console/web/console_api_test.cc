// The web console's API over real HTTP: limits and errors, the commands
// with their effect on the model and the log, the exit dialog, the event
// streams, and the rule that answers come from the main loop.

#include "console/main_menu.h"
#include "console/web/console_test_fixture.h"

namespace tovrik::testing {
namespace {

// Starts the console and logs in before each test, so every test has a session cookie. One test
// first lengthens the request deadline.
class ConsoleApiTest : public WebConsoleFixture {
 protected:
  void SetUp() override {
    if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) ==
        "StoppingEndsAConnectionInTheMiddleOfItsRequest") {
      // With ten minutes to finish its request, the slow client is not cut off by its deadline
      // during the test, so only Stop can close it.
      request_deadline = std::chrono::minutes(10);  // only Stop can end it in time
    }
    Start();
    cookie = Login();
  }
  // Parses the answer body and throws if it is not JSON.
  json Body(const httplib::Result& res) { return json::parse(res->body); }

  std::string cookie;
};

// Each bad request gets its status and a JSON body with a single error field.
TEST_F(ConsoleApiTest, BadRequestsGetTheirStatusAndAJsonError) {
  httplib::Headers writer = Writer(cookie);
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    int status;
    const char* error;
  } cases[] = {
      {"Malformed", "/api/command", "{\"id\":", 400, "malformed JSON"},
      {"NotAnObject", "/api/command", "[100]", 400, "malformed JSON"},
      {"UnknownId", "/api/command", R"({"id":999})", 400, "unknown command"},
      {"IdAsText", "/api/command", R"({"id":"100"})", 400, "unknown command"},
      {"IdBeyondInt", "/api/command", R"({"id":4294967396})", 400, "unknown command"},
      {"NoId", "/api/command", "{}", 400, "unknown command"},
      {"ExitWithoutOk", "/api/exit", R"({"wait":true})", 400, "ok and wait must be true or false"},
      {"TooLarge", "/api/command", std::string(ConsoleServer::kMaxBody + 1, ' '), 413,
       "request too large"},
      {"UnknownRoute", "/api/nothing", "{}", 404, "not found"},
  };
  // Ids must be JSON integers that fit an int. 4294967396 is 2^32 + 100, which would become
  // command 100 if cut to 32 bits, yet it is refused as unknown. A body one byte over kMaxBody
  // gets 413.
  for (const Case& c : cases) {
    httplib::Result res = Post(c.path, c.body, writer);
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(c.status, res->status) << c.name;
    // Parsing without exceptions turns a body that is not JSON into a value that fails the
    // comparison, rather than ending the test.
    EXPECT_EQ(json({{"error", c.error}}), json::parse(res->body, nullptr, false)) << c.name;
  }
  // Unknown pages, assets and page names give 404 to a logged-in session as well.
  EXPECT_EQ(404, Get("/nowhere", Session(cookie))->status);
  EXPECT_EQ(404, Get("/assets/none.js", Session(cookie))->status);
  EXPECT_EQ(404, Get("/page/none", Session(cookie))->status);
}

TEST_F(ConsoleApiTest, SnapshotShowsTheModel) {
  // The session count set on the window shows in the title as "Tovrik [2]".
  window.SetSessionCount(2);
  StatusUpdate limit{StatusUpdate::kUserLimit, 10, 0};
  StatusUpdate users{StatusUpdate::kSessions, 2, 1};
  StatusUpdate speed{StatusUpdate::kThroughput, 12640, 0};
  // The updates are sent to the window in order. The user limit comes first, so the following
  // session count already draws "of 10".
  for (const StatusUpdate* u : {&limit, &users, &speed})
    SendStatusUpdate(loop, window.handle(), *u);
  json state = State(cookie);
  EXPECT_EQ("Tovrik [2]", state["title"]);
  EXPECT_EQ(2, state["sessions"]);
  EXPECT_EQ(1, state["anonymous"]);
  EXPECT_EQ("2 (1) of 10 Users", state["panes"]["users"]);
  // 12640 bytes per second / 1024 = 12.34375, which is cut to "12.34". The raw figure also lands
  // in the newest history entry, together with the session count.
  EXPECT_EQ("12.34 KBps", state["panes"]["throughput"]);
  EXPECT_EQ(12640, state["throughput_bps"]);
  EXPECT_EQ(12640, state["history"].back()["bps"]);
  EXPECT_EQ(2, state["history"].back()["sessions"]);
  // The CSRF token is 64 characters long.
  EXPECT_EQ(64u, state["csrf"].get<std::string>().size());
  // The toolbar is a list of command ids with zeros between the groups.
  EXPECT_EQ(json::array({100, 103, 0, 202, 200, 201, 0, 303, 304, 0, 406}), state["toolbar"]);
  json file = state["menus"][0];
  EXPECT_EQ("&File", file["name"]);
  // Each menu item carries its label with the & marker, its accelerator, and its enabled and
  // checked states. On-line is disabled here because the fixture has no server object.
  EXPECT_EQ((json{{"id", 100},
                  {"label", "&On-line"},
                  {"accel", "Alt+O"},
                  {"enabled", false},
                  {"checked", false}}),
            file["items"][0]);
  EXPECT_EQ("Help &Overview...", state["menus"][4]["items"][1]["label"]);
  EXPECT_EQ(nullptr, state["log_font"]);
  // The log already holds the login line written when the fixture logged in.
  EXPECT_NE(std::string::npos, state["log"].get<std::string>().find("operator logged in"));
}

TEST_F(ConsoleApiTest, SwitchCommandsChangeTheModelAndLogTheirLines) {
  // A tray icon is made first so that the tray menu field has a value to switch.
  window.CreateTrayIcon(false);
  struct Case {
    int id;
    const char* pointer;  // into the snapshot
    json after;
  } cases[] = {
      {kCmdScreenLogging, "/view/screen_logging", false},
      {kCmdScreenLogging, "/view/screen_logging", true},
      {kCmdToolBar, "/view/toolbar", false},
      {kCmdMenuImages, "/view/menu_images", false},
      {kCmdFileLogging, "/view/file_logging", false},
      {kCmdHideWindow, "/tray/menu", "TrayShowMenu"},
      {kCmdShowWindow, "/tray/menu", "TrayHideMenu"},
  };
  // Each switch answers ok with the new state, and a later snapshot agrees. Screen logging is
  // switched twice, back to on, before file logging is switched off.
  for (const Case& c : cases) {
    httplib::Result res = Command(cookie, c.id);
    ASSERT_EQ(200, res->status) << c.id;
    json body = Body(res);
    EXPECT_EQ(true, body["ok"]);
    EXPECT_EQ(c.after, body["state"][json::json_pointer(c.pointer)]) << c.id;
    EXPECT_EQ(c.after, State(cookie)[json::json_pointer(c.pointer)]) << c.id;
  }
  // Turning file logging off leaves screen-only logging and says so in the log. Switching it on
  // again logs the file name.
  EXPECT_NE(std::string::npos, window.log_text().find("Logging messages to screen only"));
  ASSERT_EQ(200, Command(cookie, kCmdFileLogging)->status);
  EXPECT_NE(std::string::npos, window.log_text().find("Logging messages to file C:"));
}

TEST_F(ConsoleApiTest, ClearEmptiesTheLogAndCopyIsThePagesJob) {
  LogMessage(LOG_SYSTEM, "a line to clear");
  // Copy is answered with 200 but leaves the log alone; Clear then empties it.
  EXPECT_EQ(200, Command(cookie, kCmdCopy)->status);
  EXPECT_EQ(200, Command(cookie, kCmdClear)->status);
  EXPECT_EQ("", State(cookie)["log"]);
}

TEST_F(ConsoleApiTest, DisabledCommandsAreRefused) {
  // No server object: On-line is disabled.
  httplib::Result online = Command(cookie, kCmdOnline);
  // A disabled command gets 409 with a JSON error.
  EXPECT_EQ(409, online->status);
  EXPECT_EQ(R"({"error":"not available"})", online->body);
  // No log file name: File Logging is disabled.
  WriteText(config, "[GLOBAL]\n");
  // Reloading the log settings from a config with no log file name disables File Logging.
  logger.LoadLogSettings(IniFile::ForPath(config));
  EXPECT_EQ(409, Command(cookie, kCmdFileLogging)->status);
}

TEST_F(ConsoleApiTest, PageCommandsOpenTheirPages) {
  struct Case {
    int id;
    const char* open;
    const char* title;
  } cases[] = {
      {kCmdUserInfo, "/page/user-info", "User Info"},
      {kCmdSetupServer, "/page/ftp-server", "FTP-Server"},
      {kCmdSetupIpAccess, "/page/ip-access", "IP-Access"},
      {kCmdSetupMessages, "/page/messages", "Messages"},
      {kCmdSetupUsers, "/page/users", "Users"},
      {kCmdSetupGroups, "/page/groups", "Groups"},
      {kCmdSetupLogging, "/page/logging", "Logging"},
      {kCmdHelpTopics, "/help", "Running Tovrik"},
      {kCmdHelpOverview, "/help", "Running Tovrik"},
  };
  // Each page command answers with the path to open, and that page is served with its title. Both
  // help commands open the same help page.
  for (const Case& c : cases) {
    httplib::Result res = Command(cookie, c.id);
    ASSERT_EQ(200, res->status) << c.id;
    EXPECT_EQ(json({{"open", c.open}}), Body(res)) << c.id;
    httplib::Result page = Get(c.open, Session(cookie));
    EXPECT_EQ(200, page->status) << c.open;
    EXPECT_NE(std::string::npos, page->body.find(c.title)) << c.open;
  }
}

TEST_F(ConsoleApiTest, ExitAsksWhileUsersAreLoggedIn) {
  struct Case {
    ExitAskingFlags flags;
    int sessions;
    const char* text;  // "" when the exit starts at once
  } cases[] = {
      {{}, 1, "There is still 1 user logged in\n\rAre you sure you want to stop Tovrik?"},
      {{}, 2, "There are still 2 users logged in\n\rAre you sure you want to stop Tovrik?"},
      {{.exit_without_asking = true}, 2, ""},
      {{.auto_start_active = true}, 2, ""},
      {{}, 0, ""},
  };
  // Counts the exits that should have started so far; it is checked after each case.
  int expected_exits = 0;
  // The dialog says "is ... user" for one session and "are ... users" for more. Either flag, or no
  // sessions, starts the exit at once.
  for (const Case& c : cases) {
    exit_flags = c.flags;
    Server().counters.sessions = c.sessions;
    json body = Body(Command(cookie, kCmdExit));
    // An empty expected text marks a case where the exit starts without a dialog.
    if (*c.text == '\0') {
      EXPECT_EQ(json({{"exiting", true}}), body);
      ++expected_exits;
    } else {
      EXPECT_EQ((json{{"kind", "exit"},
                      {"group", "Stop Server"},
                      {"text", c.text},
                      {"wait_label", "&Wait until current users log out"},
                      {"wait", false}}),
                body["dialog"]);
    }
    // The exit runs on the main loop, so it is counted only after the loop has run.
    loop.RunUntilIdle();
    EXPECT_EQ(expected_exits, exits) << c.sessions;
  }
}

TEST_F(ConsoleApiTest, TheExitDialogsAnswersSetAndClearThePendingExit) {
  Server().counters.sessions = 1;
  // Posts the exit dialog's answer with the values of its two choices.
  auto answer = [&](bool ok, bool wait) {
    return Body(Post("/api/exit", json{{"ok", ok}, {"wait", wait}}.dump(), Writer(cookie)));
  };
  // OK with wait checked, while one user is left, sets the pending exit instead of exiting.
  EXPECT_EQ(json({{"ok", true}}), answer(true, true));
  EXPECT_TRUE(Server().exit_pending);
  EXPECT_EQ(true, State(cookie)["exit_pending"]);
  // Asked again, the box comes checked.
  EXPECT_EQ(true, Body(Command(cookie, kCmdExit))["dialog"]["wait"]);
  // Cancel with wait checked clears the pending exit, and its log line comes after the line that
  // set it.
  EXPECT_EQ(json({{"ok", true}}), answer(false, true));
  EXPECT_FALSE(Server().exit_pending);
  const std::string& log = window.log_text();
  size_t pending = log.find("Server exit pending - waiting for users to log out");
  size_t canceled = log.find("Canceled pending server exit");
  ASSERT_NE(std::string::npos, pending);
  EXPECT_LT(pending, canceled);
  // OK without waiting starts the exit at once, which is counted after the loop runs.
  EXPECT_EQ(json({{"exiting", true}}), answer(true, false));
  loop.RunUntilIdle();
  EXPECT_EQ(1, exits);
}

TEST_F(ConsoleApiTest, WaitingForUsersWhenNoneAreLeftExits) {
  Server().counters.sessions = 0;
  // Waiting is asked for, but with no users left the exit starts at once.
  EXPECT_EQ(json({{"exiting", true}}),
            Body(Post("/api/exit", R"({"ok":true,"wait":true})", Writer(cookie))));
  loop.RunUntilIdle();
  EXPECT_EQ(1, exits);
}

// The HTTP thread cannot answer on its own: while the loop does not run,
// the request waits in the loop's queue; once it runs, the answer comes.
TEST_F(ConsoleApiTest, AnswersComeFromTheMainLoop) {
  // The client runs on its own thread because this thread must drive the loop for the answer to
  // come.
  std::atomic<bool> answered{false};
  std::thread client([&] {
    httplib::Client http("127.0.0.1", console->port());
    httplib::Result res = http.Get("/api/state", Session(cookie));
    answered = res && res->status == 200;
  });
  while (loop.QueuedMessages() == 0) std::this_thread::yield();
  EXPECT_FALSE(answered);
  while (!answered) loop.RunOnce(10);
  client.join();
}

TEST_F(ConsoleApiTest, AStreamStartsWithTheStateAndFollowsTheModel) {
  StreamReader stream(console->port(), cookie);
  // The stream opens with a state event that carries the whole snapshot.
  ASSERT_TRUE(stream.WaitFor(loop, "event: state\ndata: {"));
  LogMessage(LOG_SYSTEM, "something for the stream");
  // A new log line comes as a log event. Its append text starts with "[1] " and ends with an
  // escaped CR LF, followed by trimmed false.
  ASSERT_TRUE(stream.WaitFor(loop, "event: log\ndata: {\"append\":\"[1] "));
  ASSERT_TRUE(stream.WaitFor(loop, "something for the stream\\r\\n\",\"trimmed\":false}"));
  SendStatusUpdate(loop, window.handle(), {StatusUpdate::kTransfers, 3, 0});
  // A status update reaches the stream with the new transfers pane text.
  ASSERT_TRUE(stream.WaitFor(loop, "\"transfers\":\"3 Xfers\""));
  ASSERT_EQ(200, Command(cookie, kCmdToolBar)->status);
  // Switching the toolbar sends a view event, and Clear sends an empty clear event.
  ASSERT_TRUE(stream.WaitFor(loop, "event: view\ndata: {"));
  ASSERT_EQ(200, Command(cookie, kCmdClear)->status);
  ASSERT_TRUE(stream.WaitFor(loop, "event: clear\ndata: {}\n\n"));
  // The stream itself was answered with 200.
  EXPECT_EQ(200, stream.status());
  // The page's log holds each line once: in the state or in a log event.
  EXPECT_EQ(stream.text().find("something for the stream"),
            stream.text().rfind("something for the stream"));
}

TEST_F(ConsoleApiTest, AtMostSixteenStreamsAndAClosedOneGivesItsPlaceBack) {
  std::vector<std::unique_ptr<StreamReader>> streams;
  // Fills every place with a stream that has received its first state event.
  for (size_t i = 0; i < EventStreams::kMaxStreams; ++i) {
    streams.push_back(std::make_unique<StreamReader>(console->port(), cookie));
    ASSERT_TRUE(streams.back()->WaitFor(loop, "event: state")) << i;
  }
  httplib::Result refused = Get("/events", Session(cookie));
  // One stream over the limit is refused with 429 and a JSON error.
  EXPECT_EQ(429, refused->status);
  EXPECT_EQ(R"({"error":"too many event streams"})", refused->body);
  // Requests still get through while the streams hold their threads.
  EXPECT_EQ(200, Get("/api/state", Session(cookie))->status);

  // The client closes the first stream. New streams are then tried, up to 200 times, until one
  // gets its state event.
  streams.front()->Stop();
  // The server notices at its next write (a ping) and frees the place.
  std::unique_ptr<StreamReader> again;
  for (int attempt = 0; attempt < 200; ++attempt) {
    again = std::make_unique<StreamReader>(console->port(), cookie);
    if (again->WaitFor(loop, "event: state")) break;
  }
  // The attempt that got in was answered with 200.
  EXPECT_EQ(200, again->status());
}

TEST_F(ConsoleApiTest, StoppingSendsTheExitEventAndAnswersWhatWaits) {
  StreamReader stream(console->port(), cookie);
  ASSERT_TRUE(stream.WaitFor(loop, "event: state"));
  // Stopping the console ends the open stream after an exit event whose ending field is true.
  console->Stop();
  EXPECT_TRUE(stream.WaitUntilFinished(loop));
  EXPECT_NE(std::string::npos, stream.text().find("event: exit\ndata: {\"ending\":true}\n\n"));
}

TEST_F(ConsoleApiTest, StoppingEndsAConnectionInTheMiddleOfItsRequest) {
  // The slow client's connection, under the ten-minute deadline set in SetUp, is closed by Stop
  // without ever getting a 200.
  int slow = SlowClient();
  console->Stop();
  EXPECT_EQ(std::string::npos, ReadUntilClosed(slow).find("200 OK"));
}

class ConsoleSlowClientTest : public WebConsoleFixture {};

// A client that never finishes its request loses the connection at its
// deadline; meanwhile the others are served.
TEST_F(ConsoleSlowClientTest, ASlowRequestIsCutOffAtItsDeadline) {
  // A 500 ms deadline cuts off the slow connection during the test. Meanwhile the login and state
  // requests on other connections still get their answers.
  request_deadline = std::chrono::milliseconds(500);
  Start();
  int slow = SlowClient();
  std::string cookie = Login();
  EXPECT_EQ(200, Get("/api/state", Session(cookie))->status);
  // At most a 400 for the half request, then the connection is gone.
  std::string answer = ReadUntilClosed(slow);
  // The half request may get a 400 before the connection closes, or no answer at all.
  EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 400 ", 0) == 0) << answer;
}

}  // namespace
}  // namespace tovrik::testing
