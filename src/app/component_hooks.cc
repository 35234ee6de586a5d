#include "app/component_hooks.h"

#include <memory>

#include "app/tovrik_app.h"

namespace tovrik {

namespace {

// The components the hooks create and own. Each later component adds its
// member here and its create / reload / release functions to the slots.
struct Components {
  explicit Components(RTovrikApp& owner) : app(owner) {}

  RTovrikApp& app;
};

}  // namespace

AppHooks MakeComponentHooks(RTovrikApp& app) {
  auto components = std::make_shared<Components>(app);
  AppHooks hooks;
  // Step 12, the FTP server object: create it in hooks.startup.create_server
  // with app.window().handle(), app.config_path() and app.security_off(),
  // register its handlers for ConsoleMessage::kSessionSocket,
  // kDestroySession, kHookResume and kListenerSocket with
  // app.window().SetHandler, answer hooks.startup.server_listening, reload it
  // in hooks.reload.server and destroy it (removing the handlers) in
  // hooks.shutdown.destroy_server.
  (void)components;
  return hooks;
}

}  // namespace tovrik
