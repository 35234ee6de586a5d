// The user information window's routes over real HTTP: who may read and
// write, the watch switch that turns the change notices on and off and the
// events that then reach the streams, the kill of a session that is gone,
// and UserInfoWin written and read back.

#include "console/web/console_test_fixture.h"
#include "server/server_state.h"
#include "server/session_queries.h"

namespace tovrik::testing {
namespace {

class UserInfoApiTest : public WebConsoleFixture {
 protected:
  void SetUp() override {
    // The window's questions go where the application sends them.
    window.SetHandler(ConsoleMessage::kUserInfoQuery, [](platform::WParam w, platform::LParam l) {
      return static_cast<platform::LResult>(
          QuerySessions(static_cast<int>(w), reinterpret_cast<void*>(l)));
    });
    Server().change_notice = [this](int code, uint32_t number) {
      window.Deliver(ConsoleMessage::kUserInfoChange, static_cast<platform::WParam>(code),
                     static_cast<platform::LParam>(number));
    };
    Start();
    cookie = Login();
  }
  void TearDown() override {
    console.reset();
    Server().change_notice = nullptr;
    Server().change_notices_on = false;
  }
  httplib::Result Watch(bool on) {
    return Post("/api/user-info/watch", json{{"on", on}}.dump(), Writer(cookie));
  }

  std::string cookie;
};

TEST_F(UserInfoApiTest, ReadsNeedASessionAndWritesTheirToken) {
  EXPECT_EQ(401, Get("/api/user-info")->status);
  EXPECT_EQ(401, Get("/api/user-info/1")->status);
  EXPECT_EQ(303, Get("/page/user-info")->status);
  httplib::Headers no_csrf = {{"Cookie", cookie}};
  for (const char* op : {"watch", "kill", "placement"}) {
    EXPECT_EQ(403, Post(std::string("/api/user-info/") + op, "{}", no_csrf)->status) << op;
  }
  EXPECT_FALSE(Server().change_notices_on);
  httplib::Result page = Get("/page/user-info", Session(cookie));
  EXPECT_EQ(200, page->status);
  EXPECT_NE(std::string::npos, page->body.find("FTP Commands/Replies"));
  httplib::Result rows = Get("/api/user-info", Session(cookie));
  ASSERT_EQ(200, rows->status);
  EXPECT_EQ(json::array(), json::parse(rows->body)["rows"]);
  EXPECT_EQ(json({{"session", 42}, {"found", false}}),
            json::parse(Get("/api/user-info/42", Session(cookie))->body));
}

TEST_F(UserInfoApiTest, NoticesFlowWhileAWindowWatches) {
  ASSERT_EQ(200, Watch(true)->status);
  EXPECT_TRUE(Server().change_notices_on);
  ASSERT_EQ(200, Watch(true)->status);  // a second window
  ASSERT_EQ(200, Watch(false)->status);
  EXPECT_TRUE(Server().change_notices_on) << "one window still watches";

  platform::EventLoop& loop = window.loop();
  StreamReader stream(console->port(), cookie);
  ASSERT_TRUE(stream.WaitFor(loop, "event: state\ndata: {"));
  NotifySessionChange(kNoticeSessionCreated, 7);
  ASSERT_TRUE(stream.WaitFor(loop, "event: userinfo\ndata: {\"code\":3,\"session\":7}"));
  NotifyTrackingLine("(000007) NOOP");
  ASSERT_TRUE(stream.WaitFor(loop, "event: track\ndata: {\"line\":\"(000007) NOOP\"}"));

  ASSERT_EQ(200, Watch(false)->status);
  EXPECT_FALSE(Server().change_notices_on);
  stream.Stop();
}

TEST_F(UserInfoApiTest, KillOfASessionThatIsGoneDoesNothing) {
  httplib::Result res =
      Post("/api/user-info/kill",
           json{{"session", 42}, {"address", "127.*.*.*"}, {"block", true}}.dump(), Writer(cookie));
  ASSERT_EQ(200, res->status);
  EXPECT_EQ(json({{"ok", false}, {"gone", true}}), json::parse(res->body));
}

}  // namespace
}  // namespace tovrik::testing
