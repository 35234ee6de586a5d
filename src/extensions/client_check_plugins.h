// ClientCheckPlugins: the client-check plugins named in the configuration
// file (section EXTERNAL, ClientCheckDLL1, ClientCheckDLL2, ... up to the
// first missing or empty key), loaded in key order and asked in that order.
// Implements the account store's ClientCheckPort.
//
// Loading logs one plain screen line per configured name: loaded
// (kLogPluginLoaded), not loadable (kLogPluginNotLoadable) or without
// HandleClientEvent (kLogPluginNoEntryPoint, and unloaded again). A plugin
// that also exports ClientCheckConfigure is handed the configuration file's
// path right after it loaded. While event
// logging is on (the client-check category of the log is on for the screen or
// the file), every call is logged as type 23 lines.
//
// Ownership: owns the loaded libraries and unloads them on Reload and on
// destruction. Main thread only; the plugins are called on it, one at a time.
#pragma once

#include <string>
#include <vector>

#include "accounts/client_check_port.h"
#include "tovrik/client_event.h"

namespace tovrik {

// The name C++ code uses for the plugins' record.
using ClientEvent = TovrikClientEvent;

// One loaded plugin.
struct RClientLibStr {
  std::string name;  // as configured, for the log
  void* library = nullptr;
  TovrikHandleClientEvent entry = nullptr;
};

class ClientCheckPlugins final : public ClientCheckPort {
 public:
  static constexpr size_t kNameSize = 160;

  // Loads nothing yet: the store's first list load does.
  explicit ClientCheckPlugins(std::string config_path);
  ~ClientCheckPlugins() override;
  ClientCheckPlugins(const ClientCheckPlugins&) = delete;
  ClientCheckPlugins& operator=(const ClientCheckPlugins&) = delete;

  void Reload() override;
  void UnloadAll();
  bool empty() const override { return libraries_.empty(); }
  size_t size() const { return libraries_.size(); }
  const std::vector<RClientLibStr>& libraries() const { return libraries_; }

  // Walks the plugins until one handles the event. The notifications
  // TVRK_Connect and TVRK_Close count as never handled, so every plugin is
  // told of them.
  bool Ask(ClientEvent& event) override;

  void SetEventLogging(bool on) { log_events_ = on; }
  bool event_logging() const { return log_events_; }

 private:
  void Load(const std::string& name);
  int Call(const RClientLibStr& library, ClientEvent& event) const;

  std::string config_path_;
  std::vector<RClientLibStr> libraries_;
  bool log_events_ = false;
};

}  // namespace tovrik
