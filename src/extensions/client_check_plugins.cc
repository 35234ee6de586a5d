#include "extensions/client_check_plugins.h"

#include "config/ini_file.h"
#include "config/numbered_list.h"
#include "extensions/client_event_log.h"
#include "extensions/plugin_path.h"
#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "platform/dynamic_library.h"

namespace tovrik {

namespace {

constexpr char kEntryName[] = "HandleClientEvent";
constexpr char kConfigureName[] = "ClientCheckConfigure";

bool IsNotification(uint32_t event) {
  return event == TVRK_Connect || event == TVRK_Close;
}

void LogLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) LogMessage(LOG_CLIENT_CHECK, line);
}

}  // namespace

ClientCheckPlugins::ClientCheckPlugins(std::string config_path)
    : config_path_(std::move(config_path)) {}

ClientCheckPlugins::~ClientCheckPlugins() {
  UnloadAll();
}

void ClientCheckPlugins::UnloadAll() {
  for (RClientLibStr& library : libraries_) platform::FreeLibrary(library.library);
  libraries_.clear();
}

void ClientCheckPlugins::Reload() {
  UnloadAll();
  const std::vector<std::string> names =
      ReadNumberedList(IniFile::ForPath(config_path_), "EXTERNAL", "ClientCheckDLL",
                       ListEnd::kMissingOrEmpty, kNameSize);
  for (const std::string& name : names) Load(name);
}

void ClientCheckPlugins::Load(const std::string& name) {
  std::string error;
  void* library = platform::LoadLibrary(PluginHostPath(name), &error);
  if (library == nullptr) {
    LogMessage(LOG_PLAIN, FormatString(kLogPluginNotLoadable, name));
    return;
  }
  auto entry = reinterpret_cast<TovrikHandleClientEvent>(platform::FindSymbol(library, kEntryName));
  if (entry == nullptr) {
    LogMessage(LOG_PLAIN, FormatString(kLogPluginNoEntryPoint, name));
    platform::FreeLibrary(library);
    return;
  }
  libraries_.push_back(RClientLibStr{name, library, entry});
  LogMessage(LOG_PLAIN, FormatString(kLogPluginLoaded, name));
  // A plugin with settings of its own reads them from our file.
  auto configure =
      reinterpret_cast<TovrikClientCheckConfigure>(platform::FindSymbol(library, kConfigureName));
  if (configure != nullptr) configure(config_path_.c_str());
}

int ClientCheckPlugins::Call(const RClientLibStr& library, ClientEvent& event) const {
  // The plugin may scribble on the whole record; the event is the one asked.
  const uint32_t asked = event.event;
  if (log_events_) LogLines(ClientEventCallLines(event, library.name));
  int result = library.entry(&event);
  if (IsNotification(asked)) result = 0;
  if (log_events_) LogLines(ClientEventResultLines(event, result != 0));
  return result;
}

bool ClientCheckPlugins::Ask(ClientEvent& event) {
  for (const RClientLibStr& library : libraries_)
    if (Call(library, event) != 0) return true;
  return false;
}

}  // namespace tovrik
