// Listing costs: producing a long listing of a directory of 1000 and 10000
// files from disk (every entry asked about, as with security on), the same
// through the cache on a miss, and a cache hit read line by line as a
// session reads it. For scale: 10000 long lines are about 640 KB, which a
// client takes about 50 ms to receive at 100 Mbit/s.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "listing/dir_cache.h"
#include "listing/list_directory.h"
#include "platform/files/drive_map.h"

namespace tovrik {
namespace {

// A temporary directory of `count` files mapped to drive T:.
class TempTree {
 public:
  explicit TempTree(int64_t count) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tovrik-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    root_ = tmpl;
    std::filesystem::create_directory(root_ + "/pub");
    for (int64_t i = 0; i < count; ++i) {
      std::ofstream(root_ + "/pub/file_" + std::to_string(i * 7919 % count) + ".dat") << i;
    }
    platform::SetDriveMap({{'T', root_}});
  }
  ~TempTree() {
    platform::SetDriveMap({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::string root_;
};

ListingRequest LongListing() {
  ListingRequest request;
  request.directory = "T:\\pub";
  request.options = "-l";
  request.account.query.SetUserName("bench");
  request.account.ask = [](AccountQuery& q) { q.Result = 1; };
  return request;
}

void BM_WriteListing(benchmark::State& state) {
  TempTree tree(state.range(0));
  ListingRequest request = LongListing();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    WriteListing(request, [&](std::string_view text) { bytes += text.size(); });
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteListing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListDirectoryMiss(benchmark::State& state) {
  TempTree tree(state.range(0));
  ListingRequest request = LongListing();
  DirCache cache;
  for (auto _ : state) {
    cache.Flush();
    DirCacheHandle handle(&cache);
    ListDirectory(request, &handle);
    std::string line;
    while (DirCacheNextLine(&handle, &line)) benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListDirectoryMiss)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListDirectoryHit(benchmark::State& state) {
  TempTree tree(state.range(0));
  ListingRequest request = LongListing();
  DirCache cache;
  {
    DirCacheHandle fill(&cache);
    ListDirectory(request, &fill);
  }
  for (auto _ : state) {
    DirCacheHandle handle(&cache);
    ListDirectory(request, &handle);
    std::string line;
    while (DirCacheNextLine(&handle, &line)) benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListDirectoryHit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The lookup alone in a full cache of 500 entries, the hit being the last.
void BM_LookupFullCache(benchmark::State& state) {
  DirCache cache;
  cache.Configure(DirCache::kMaxEntries, 600);
  for (int i = 0; i < DirCache::kMaxEntries; ++i) {
    DirCacheHandle fill(&cache);
    DirCacheLookup(&fill, "bench", 1, "T:\\dir" + std::to_string(i) + "\\*.*", "-la");
    DirCacheAppend(&fill, "line\n");
  }
  const std::string last = "T:\\dir" + std::to_string(DirCache::kMaxEntries - 1) + "\\*.*";
  for (auto _ : state) {
    DirCacheHandle handle(&cache);
    benchmark::DoNotOptimize(DirCacheLookup(&handle, "bench", 1, last, "-al"));
  }
}
BENCHMARK(BM_LookupFullCache)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovrik

BENCHMARK_MAIN();
