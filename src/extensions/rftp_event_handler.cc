#include "extensions/rftp_event_handler.h"

#include "config/ini_file.h"
#include "config/numbered_list.h"
#include "extensions/plugin_path.h"
#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "platform/dynamic_library.h"

namespace tovrik {

namespace {
RFTPEventHandler* g_instance = nullptr;
}  // namespace

RFTPEventHandler::RFTPEventHandler(std::string config_path, platform::WindowHandle main_window)
    : config_path_(std::move(config_path)), main_window_(main_window) {
  g_instance = this;
  LoadAll();
}

RFTPEventHandler::~RFTPEventHandler() {
  UnloadAll();
  if (g_instance == this) g_instance = nullptr;
}

RFTPEventHandler* RFTPEventHandler::Instance() {
  return g_instance;
}

void RFTPEventHandler::UnloadAll() {
  for (Library& lib : libraries_) platform::FreeLibrary(lib.handle);
  libraries_.clear();
}

void RFTPEventHandler::LoadAll() {
  UnloadAll();
  std::vector<std::string> names = ReadNumberedList(IniFile::ForPath(config_path_), "EXTERNAL",
                                                    "EventHookDLL", ListEnd::kMissingOrEmpty, 160);
  for (const std::string& name : names) {
    std::string error;
    void* handle = platform::LoadLibrary(PluginHostPath(name), &error);
    if (handle == nullptr) {
      LogMessage(LOG_PLAIN, FormatString(kLogPluginNotLoadable, name));
      continue;
    }
    auto entry =
        reinterpret_cast<TovrikHandleEventHook>(platform::FindSymbol(handle, "HandleEventHook"));
    if (entry == nullptr) {
      LogMessage(LOG_PLAIN, FormatString(kLogPluginNoEntryPoint, name));
      platform::FreeLibrary(handle);
      continue;
    }
    libraries_.push_back(Library{handle, entry});
    LogMessage(LOG_PLAIN, FormatString(kLogPluginLoaded, name));
  }
}

int RFTPEventHandler::Dispatch(TovrikHookEvent& event) {
  event.window = main_window_;
  event.message = kResumeMessage;
  event.reserved = 0;
  event.post_resume = &RFTPEventHandler::PostResume;
  event.abi_version = TOVRIK_HOOK_ABI_VERSION;
  int result = 0;
  for (const Library& lib : libraries_) {
    result = lib.entry(&event) & 0xffff;
    if (result == TOVRIK_HOOK_REFUSE || result == TOVRIK_HOOK_POSTPONE) break;
  }
  return result;
}

void RFTPEventHandler::PostResume(uint32_t window, uint32_t message, uint32_t session) {
  if (platform::EventLoop* loop = platform::EventLoop::Main())
    loop->PostMessage(window, message, session, 0);
}

}  // namespace tovrik
