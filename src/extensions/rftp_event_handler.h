// RFTPEventHandler: loads the event hook plugins named in the configuration
// file and dispatches session events to them in load order.
//
// One per process, created at start-up and destroyed at exit; main thread
// only, except PostResume, which plugins may call from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "tovrik/hook_event.h"

namespace tovrik {

class RFTPEventHandler {
 public:
  static constexpr uint32_t kResumeMessage = 1041;

  RFTPEventHandler(std::string config_path, platform::WindowHandle main_window);
  ~RFTPEventHandler();
  RFTPEventHandler(const RFTPEventHandler&) = delete;
  RFTPEventHandler& operator=(const RFTPEventHandler&) = delete;

  static RFTPEventHandler* Instance();

  // Unloads every plugin, then loads the EventHookDLL<n> list again.
  void LoadAll();
  void UnloadAll();
  void Reload() { LoadAll(); }
  size_t LoadedCount() const { return libraries_.size(); }

  // Calls every plugin in load order; a result of 2 or 3 ends the loop.
  // Returns the low 16 bits of the deciding (or last) result, 0 with none.
  int Dispatch(TovrikHookEvent& event);

  // The resume function handed to plugins in every record.
  static void PostResume(uint32_t window, uint32_t message, uint32_t session);

 private:
  struct Library {
    void* handle;
    TovrikHandleEventHook entry;
  };

  std::string config_path_;
  platform::WindowHandle main_window_;
  std::vector<Library> libraries_;
};

}  // namespace tovrik
