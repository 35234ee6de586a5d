// Path resolution costs: a client path of existing components in exact case
// (stat calls only), the same path in another letter case (directory scans),
// and the client view of a physical path.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "paths/client_view_path.h"
#include "paths/path_context.h"
#include "paths/resolve_links.h"
#include "platform/files/drive_map.h"

namespace tovrik {
namespace {

class Tree {
 public:
  Tree() {
    root_ = std::filesystem::temp_directory_path() / "tovrik-bench-paths";
    std::filesystem::create_directories(root_ / "ftp" / "pub" / "Music" / "Albums");
    for (int i = 0; i < 200; ++i)
      std::ofstream(root_ / "ftp" / "pub" / "Music" / ("file" + std::to_string(i) + ".txt"));
    std::ofstream(root_ / "ftp" / "pub" / "Music" / "Albums" / "song.mp3") << "x";
    platform::SetDriveMap({{'T', root_.string()}});
    ctx_.home_dir = "T:\\ftp";
    ctx_.current_dir = "T:\\ftp";
    ctx_.rel_paths = true;
  }
  ~Tree() { std::filesystem::remove_all(root_); }
  const PathContext& ctx() const { return ctx_; }

 private:
  std::filesystem::path root_;
  PathContext ctx_;
};

void Resolve(benchmark::State& state, const char* client_path) {
  Tree tree;
  std::string physical;
  for (auto _ : state) {
    ResolveLinks(client_path, tree.ctx(), {}, &physical);
    benchmark::DoNotOptimize(physical);
  }
}

void BM_ResolveExactCase(benchmark::State& state) {
  Resolve(state, "/pub/Music/Albums/song.mp3");
}
BENCHMARK(BM_ResolveExactCase);

void BM_ResolveOtherCase(benchmark::State& state) {
  Resolve(state, "/PUB/music/ALBUMS/Song.MP3");
}
BENCHMARK(BM_ResolveOtherCase);

void BM_ClientView(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    std::string view = ClientViewPath("T:\\ftp\\pub\\Music\\Albums\\song.mp3", tree.ctx());
    benchmark::DoNotOptimize(view);
  }
}
BENCHMARK(BM_ClientView);

}  // namespace
}  // namespace tovrik

BENCHMARK_MAIN();
