// Socket layer costs: loopback throughput of SendBlock/ReceiveBlock between
// two RWinSocket objects on one loop, and a posted message round trip.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/event_loop.h"
#include "socket/rwin_socket.h"

namespace tovrik {
namespace {

class Owner : public platform::MessageHandler {
 public:
  platform::LResult OnMessage(uint32_t, platform::WParam w, platform::LParam l) override {
    last_code = static_cast<uint32_t>(w);
    last_id = static_cast<uint32_t>(l);
    if (last_id == watch_id) watched_seen = true;
    ++count;
    return 0;
  }
  uint32_t last_code = 0;
  uint32_t last_id = 0;
  uint64_t count = 0;
  uint32_t watch_id = 0;
  bool watched_seen = false;
};

void BM_BlockTransferLoopback(benchmark::State& state) {
  platform::EventLoop loop;
  RWinSocket::SockLibStartup();
  Owner owner;
  platform::WindowHandle w = loop.AddWindow(&owner);
  RWinSocket listener(w, 1024), server(w, 1024), client(w, 1024);
  listener.Listen(0, true, "127.0.0.1");
  owner.watch_id = listener.id();
  client.CallHost("127.0.0.1", listener.GetLocalPort());
  while (!server.IsOpen()) {
    loop.RunOnce(10);
    if (owner.watched_seen) server.AcceptHost(listener);
  }
  while (!client.IsOpen()) loop.RunOnce(10);
  const int64_t block = state.range(0);
  std::vector<char> out(block, 'x'), in(block);
  for (auto _ : state) {
    server.SendBlock(out.data(), block);
    client.ReceiveBlock(in.data(), block);
    while (server.IsSending() || client.IsReceiving()) loop.RunOnce(10);
  }
  state.SetBytesProcessed(state.iterations() * block);
  RWinSocket::SockLibCleanup();
}
BENCHMARK(BM_BlockTransferLoopback)->Arg(32768)->Arg(1 << 20)->UseRealTime();

void BM_PostedMessageRoundTrip(benchmark::State& state) {
  platform::EventLoop loop;
  Owner owner;
  platform::WindowHandle w = loop.AddWindow(&owner);
  for (auto _ : state) {
    loop.PostMessage(w, 1024, 1, 2);
    loop.RunOnce(0);
  }
  benchmark::DoNotOptimize(owner.count);
}
BENCHMARK(BM_PostedMessageRoundTrip);

}  // namespace
}  // namespace tovrik

BENCHMARK_MAIN();
