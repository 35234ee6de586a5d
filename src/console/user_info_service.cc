#include "console/user_info_service.h"

#include <vector>

#include "config/global_keys.h"
#include "config/ini_file.h"
#include "console/console_snapshot.h"
#include "console/user_info_kill.h"
#include "console/user_info_rows.h"
#include "server/server_state.h"
#include "server/session_queries.h"

namespace tovrik {

namespace {

using nlohmann::json;

ConsoleAnswer Answer(int status, const json& body) {
  return {status, DumpJson(body)};
}

// The tab-separated fields of a row text, for the page's columns.
json Fields(const std::string& text) {
  json fields = json::array();
  size_t start = 0;
  for (;;) {
    size_t tab = text.find('\t', start);
    fields.push_back(text.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string Clock(int hours, int minutes, int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  return text;
}

}  // namespace

UserInfoService::UserInfoService(RFTPSWindow& window, EventStreams& streams, Links links)
    : window_(window), streams_(streams), links_(std::move(links)) {
  window_.SetHandler(
      ConsoleMessage::kUserInfoChange, [this](platform::WParam w, platform::LParam l) {
        Publish("userinfo", {{"code", static_cast<int>(w)}, {"session", static_cast<uint32_t>(l)}});
        return platform::LResult{0};
      });
  Server().tracking_line = [this](const std::string& line) { Publish("track", {{"line", line}}); };
}

UserInfoService::~UserInfoService() {
  if (watchers_ > 0) Watch(false);
  Server().tracking_line = nullptr;
  window_.SetHandler(ConsoleMessage::kUserInfoChange, nullptr);
}

ConsoleAnswer UserInfoService::Handle(const std::string& op, uint32_t session, const json& body) {
  if (op == "rows") return Answer(200, Rows());
  if (op == "detail") return Answer(200, Detail(session));
  if (op == "watch") return Watch(body.value("on", false));
  if (op == "kill") return Kill(session, body);
  if (op == "placement") return SavePlacement(body);
  return Answer(404, {{"error", "not found"}});
}

int UserInfoService::Ask(int kind, void* record) {
  return static_cast<int>(window_.Deliver(ConsoleMessage::kUserInfoQuery,
                                          static_cast<platform::WParam>(kind),
                                          reinterpret_cast<platform::LParam>(record)));
}

void UserInfoService::Publish(const char* event, const json& data) {
  streams_.Publish(FormatSseEvent(event, DumpJson(data)));
}

json UserInfoService::Rows() {
  SessionCountRecord count;
  Ask(kQuerySessionCount, &count);
  std::vector<uint32_t> numbers(static_cast<size_t>(count.count > 0 ? count.count : 0) + 1);
  SessionNumbersRecord list{count.count, numbers.data()};
  if (count.count > 0) Ask(kQuerySessionNumbers, &list);
  json rows = json::array();
  for (int i = 0; i < (count.count > 0 ? list.capacity : 0); ++i) {
    SessionRowRecord row;
    row.number = numbers[static_cast<size_t>(i)];
    Ask(kQuerySessionRow, &row);
    if (!row.found) continue;
    std::string text = SessionRowText(row);
    rows.push_back({{"session", row.number},
                    {"text", text},
                    {"fields", Fields(text)},
                    {"user", row.user_name},
                    {"address", row.client_address},
                    {"activity", ActivityName(row.activity)},
                    {"bytes", row.bytes},
                    {"size", row.file_size},
                    {"rate", row.download_rate}});
  }
  return {{"rows", std::move(rows)}, {"placement", Placement()}};
}

json UserInfoService::Detail(uint32_t session) {
  SessionTimesRecord times;
  times.number = session;
  Ask(kQuerySessionTimes, &times);
  SessionDescriptionRecord description;
  description.number = session;
  Ask(kQuerySessionDescription, &description);
  SessionCountersRecord counters;
  counters.number = session;
  Ask(kQuerySessionCounters, &counters);
  if (!times.found || !counters.found) return {{"session", session}, {"found", false}};
  return {
      {"session", session},
      {"found", true},
      {"connected", Clock(times.connected_hours, times.connected_minutes, times.connected_seconds)},
      {"idle", Clock(times.idle_hours, times.idle_minutes, times.idle_seconds)},
      {"bytes_last_second", times.bytes_last_second},
      {"description", description.text},
      {"down", counters.bytes_down},
      {"up", counters.bytes_up},
      {"path", counters.path_or_command}};
}

ConsoleAnswer UserInfoService::Watch(bool on) {
  watchers_ = on ? watchers_ + 1 : (watchers_ > 0 ? watchers_ - 1 : 0);
  ChangeNoticesRecord record{watchers_ > 0};
  Ask(kQueryChangeNotices, &record);
  return Answer(200, {{"ok", true}, {"notices", record.on}});
}

ConsoleAnswer UserInfoService::Kill(uint32_t session, const json& body) {
  SessionRowRecord row;
  row.number = session;
  Ask(kQuerySessionRow, &row);
  if (!row.found) return Answer(200, {{"ok", false}, {"gone", true}});
  KillSettings kill;
  kill.address = body.value("address", std::string());
  kill.block = body.value("block", false);
  kill.user_name = row.user_name;
  kill.disable = body.value("disable", false);
  if (!links_.config_path.empty() &&
      WriteKillSettings(IniFile::ForPath(links_.config_path), kill) && links_.reload_accounts)
    links_.reload_accounts();
  KillSession(session);
  return Answer(200, {{"ok", true}});
}

json UserInfoService::Placement() const {
  if (links_.config_path.empty()) return nullptr;
  GlobalSettings settings;
  ReadGlobalKey(IniFile::ForPath(links_.config_path), "UserInfoWin", &settings);
  if (!settings.user_info_win) return nullptr;
  const WindowRect& r = *settings.user_info_win;
  return {r.x, r.y, r.width, r.height};
}

ConsoleAnswer UserInfoService::SavePlacement(const json& body) {
  auto number = [&](const char* key) -> std::optional<int32_t> {
    auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer()) return std::nullopt;
    return static_cast<int32_t>(it->get<int64_t>());
  };
  auto x = number("x"), y = number("y"), w = number("width"), h = number("height");
  if (!x || !y || !w || !h) return Answer(400, {{"error", "x, y, width and height required"}});
  if (links_.config_path.empty()) return Answer(200, {{"ok", false}});
  GlobalSettings settings;
  settings.user_info_win = WindowRect{*x, *y, *w, *h};
  bool ok = WriteGlobalKey(IniFile::ForPath(links_.config_path), settings, "UserInfoWin");
  return Answer(200, {{"ok", ok}});
}

}  // namespace tovrik
