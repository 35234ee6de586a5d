// The one place where the components created after the console and the log
// are plugged into the application: MakeComponentHooks fills the slots of
// AppHooks with the server object, the account store, the event hooks, the
// message file list and the directory cache, as far as they exist.
//
// Ownership: the returned hooks own (through their shared state) every
// component they create; RTovrikApp keeps them for the life of the process
// and runs their release slots in the exit sequence. Main thread only.
#pragma once

#include "app/app_hooks.h"

namespace tovrik {

class RTovrikApp;

AppHooks MakeComponentHooks(RTovrikApp& app);

}  // namespace tovrik
