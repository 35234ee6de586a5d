#include "app/tovrik_app.h"

#include <csignal>
#include <cstdio>

#include "platform/event_loop.h"
#include "platform/signals.h"
#include "socket/rwin_socket.h"

namespace tovrik {

int RunTovrik(int argc, char** argv) {
  (void)argc;
  (void)argv;
  platform::EventLoop loop;
  RWinSocket::SockLibStartup();
  platform::WatchTerminationSignals(&loop, [&loop] { loop.Quit(0); });
  std::printf("Using %s - max. %u sockets\n", RWinSocket::StackDescription().c_str(),
              RWinSocket::MaxSockets());
  std::fflush(stdout);
  int rc = loop.Run();
  RWinSocket::SockLibCleanup();
  return rc;
}

}  // namespace tovrik
