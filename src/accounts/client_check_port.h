// What the account store needs of the client-check plugins. The plugins
// themselves (loading, calling, their log lines) live in the extensions
// module, which implements this; the application hands the store its
// implementation, so the store never depends on how plugins are loaded.
//
// Main thread only.
#pragma once

// Declared, not included: the plugins' C header names its events like the
// store's query kinds, at global scope, so only the files that translate
// between the two see both.
struct TovrikClientEvent;

namespace tovrik {

class ClientCheckPort {
 public:
  virtual ~ClientCheckPort() = default;

  // Unloads every plugin, then loads the configured list again.
  virtual void Reload() = 0;
  virtual bool empty() const = 0;
  // Asks the plugins in order with the one record, which each may change;
  // true when one handled the event.
  virtual bool Ask(TovrikClientEvent& event) = 0;
};

}  // namespace tovrik
