// The transfer part over real files in a temporary directory and a real data
// connection on 127.0.0.1: restart offsets for reading, writing and
// appending, the block and listing-line steps with their byte counts, and
// the progress mark.
#include "session/transfer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/drive_map.h"
#include "session_socket_test.h"

namespace tovrik::testing {
namespace {

namespace fs = std::filesystem;
using Step = Transfer::Step;

class TransferTest : public SessionSocketTest {
 protected:
  TransferTest() {
    dir_ = fs::temp_directory_path() /
           ("tovrik-transfer-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_));
    fs::create_directories(dir_);
  }
  ~TransferTest() override {
    owner.on_notice = nullptr;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The server's (Windows-form) path of `name` in the temporary directory.
  std::string PathOf(const std::string& name) const {
    std::string windows;
    EXPECT_EQ(platform::FileStatus::kOk,
              platform::HostToWindowsPath((dir_ / name).string(), &windows));
    return windows;
  }
  void WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Sends the open file the way the session does: one block now, the next
  // on each send notification of the data socket. Returns the last step.
  Step RunDownload(Transfer& transfer, RWinSocket& data) {
    Step last = transfer.SendNextBlock(data);
    owner.on_notice = [&](const Notice& n) {
      if (last == Step::kMoved && n.id == data.id() && n.operation == WS_OP_SEND)
        last = n.status == WS_OK ? transfer.SendNextBlock(data) : Step::kSocketError;
    };
    PumpUntil([&] { return last != Step::kMoved; });
    owner.on_notice = nullptr;
    return last;
  }

  // Receives into the open file the way the session does: each receive
  // notification writes what arrived and asks for more, until the peer's
  // close. `feed`, when given, runs before every turn of the loop (a peer
  // sending while the upload runs). False when a step failed.
  bool RunUpload(Transfer& transfer, RWinSocket& data, bool zero_copy = false,
                 const std::function<void()>& feed = nullptr) {
    bool done = false;
    bool ok = transfer.ReceiveNextBlock(data, zero_copy) == Step::kMoved;
    EXPECT_EQ(zero_copy, transfer.receiving_through_pipe());
    owner.on_notice = [&](const Notice& n) {
      if (done || n.id != data.id() || n.operation != WS_OP_RECEIVE) return;
      done = true;
      if (n.status != WS_OK && n.status != WS_SoftClose) return void(ok = false);
      transfer.TakeReceived();
      int64_t allowed = 0;
      auto allow_all = [](int64_t) { return true; };
      // Whole blocks only, as under a quota, except through the pipe, which
      // the session uses only without one.
      const bool whole_only = n.status == WS_OK && !zero_copy;
      if (transfer.buffered() > 0 &&
          transfer.WriteBlocks(whole_only, allow_all, &allowed) != Transfer::Written::kOk)
        return void(ok = false);
      if (n.status == WS_SoftClose) return;
      done = false;
      if (transfer.ReceiveNextBlock(data, zero_copy) != Step::kMoved) done = true, ok = false;
    };
    EXPECT_TRUE(PumpUntil([&] {
      if (feed) feed();
      return done || !ok;
    }));
    owner.on_notice = nullptr;
    return ok && done;
  }

  static inline int serial_ = 0;
  fs::path dir_;
};

TEST_F(TransferTest, DownloadStartsAtTheRestartOffset) {
  const struct {
    int64_t offset;
    std::string received;
  } kCases[] = {{0, "0123456789"}, {4, "456789"}, {9, "9"}, {10, ""}};
  WriteFile("digits.txt", "0123456789");
  for (const auto& c : kCases) {
    int peer;
    RWinSocket& data = AcceptedServer(&peer);
    Transfer transfer;
    transfer.set_path(PathOf("digits.txt"));
    transfer.set_restart_offset(c.offset);
    ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny));
    EXPECT_EQ(0, transfer.restart_offset()) << "used up by the open";
    EXPECT_EQ(c.offset, transfer.restart_used());
    transfer.Begin(clock.MonotonicMs());
    EXPECT_EQ(Step::kDone, RunDownload(transfer, data)) << c.offset;
    EXPECT_EQ(static_cast<int64_t>(c.received.size()), transfer.bytes());
    transfer.End();
    transfer.CloseFile();
    EXPECT_EQ(c.received, PeerReceive(peer, c.received.size())) << c.offset;
    ::close(peer);
  }
}

TEST_F(TransferTest, DownloadOfSeveralBlocksCountsEveryByte) {
  std::string content(3 * Transfer::kBufferSize + 123, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  WriteFile("blocks.bin", content);
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  Transfer transfer;
  transfer.set_path(PathOf("blocks.bin"));
  ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny));
  transfer.Begin(clock.MonotonicMs());
  // The peer reads while the loop runs, so the socket never stalls.
  Step last = transfer.SendNextBlock(data);
  owner.on_notice = [&](const Notice& n) {
    if (last == Step::kMoved && n.id == data.id() && n.operation == WS_OP_SEND)
      last = n.status == WS_OK ? transfer.SendNextBlock(data) : Step::kSocketError;
  };
  const std::string received = PeerReceive(peer, content.size());
  PumpUntil([&] { return last != Step::kMoved; });
  owner.on_notice = nullptr;
  EXPECT_EQ(Step::kDone, last);
  EXPECT_TRUE(received == content);
  EXPECT_EQ(static_cast<int64_t>(content.size()), transfer.bytes());
  ::close(peer);
}

// Uploads through the buffer and through the pipe (no copy through the
// process) give the same files.
class UploadPathTest : public TransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UploadPathTest, UploadHonoursModeAndRestartOffset) {
  const struct {
    const char* name;
    bool exists;
    char mode;
    int64_t offset;
    std::string result;
  } kCases[] = {
      {"new file", false, 'w', 0, "AB"},
      {"replace", true, 'w', 0, "AB"},
      {"restart inside the file cuts the rest", true, 'w', 4, "0123AB"},
      {"restart at the end continues", true, 'w', 10, "0123456789AB"},
      {"append", true, 'a', 0, "0123456789AB"},
      {"append ignores the restart offset", true, 'a', 4, "0123456789AB"},
      {"append creates a missing file", false, 'a', 0, "AB"},
  };
  int n = 0;
  for (const auto& c : kCases) {
    const std::string name = "up" + std::to_string(++n) + ".bin";
    if (c.exists) WriteFile(name, "0123456789");
    int peer;
    RWinSocket& data = AcceptedServer(&peer);
    Transfer transfer;
    transfer.set_path(PathOf(name));
    transfer.set_restart_offset(c.offset);
    ASSERT_TRUE(transfer.OpenFile(c.mode, UploadOpenMode::kAny)) << c.name;
    EXPECT_EQ(!c.exists, transfer.file_created()) << c.name;
    EXPECT_EQ(0, transfer.restart_offset()) << c.name;
    transfer.Begin(clock.MonotonicMs());
    PeerSend(peer, "AB");
    ::close(peer);
    EXPECT_TRUE(RunUpload(transfer, data, GetParam())) << c.name;
    EXPECT_EQ(2, transfer.bytes()) << c.name;
    transfer.End();
    transfer.CloseFile();
    EXPECT_EQ(c.result, ReadFile(name)) << c.name;
  }
}

TEST_P(UploadPathTest, UploadOfSeveralBlocksKeepsEveryByte) {
  std::string content(2 * Transfer::kBufferSize + 5000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13);
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  Transfer transfer;
  transfer.set_path(PathOf("big.bin"));
  ASSERT_TRUE(transfer.OpenFile('w', UploadOpenMode::kAny));
  transfer.Begin(clock.MonotonicMs());
  PeerSend(peer, content);
  ::close(peer);
  ASSERT_TRUE(RunUpload(transfer, data, GetParam()));
  EXPECT_EQ(static_cast<int64_t>(content.size()), transfer.bytes());
  transfer.CloseFile();
  EXPECT_TRUE(ReadFile("big.bin") == content);
}

TEST_P(UploadPathTest, UploadSentInTinyPiecesKeepsEveryByte) {
  // Each piece is a segment of its own; in a pipe each can take a slot, so
  // the pipe may fill up long before the bytes it waits for have come.
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  int one = 1;
  ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  Transfer transfer;
  transfer.set_path(PathOf("tiny.bin"));
  ASSERT_TRUE(transfer.OpenFile('w', UploadOpenMode::kAny));
  transfer.Begin(clock.MonotonicMs());
  std::string content;
  int pieces = 0;
  auto feed = [&] {  // a piece per turn of the loop, then the close
    if (pieces > 3000) return;
    if (pieces++ == 3000) return void(::close(peer));
    std::string piece(40, static_cast<char>('a' + pieces % 26));
    PeerSend(peer, piece);
    content += piece;
  };
  ASSERT_TRUE(RunUpload(transfer, data, GetParam(), feed));
  EXPECT_EQ(static_cast<int64_t>(content.size()), transfer.bytes());
  transfer.CloseFile();
  EXPECT_TRUE(ReadFile("tiny.bin") == content);
}

INSTANTIATE_TEST_SUITE_P(Paths, UploadPathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Pipe" : "Buffer";
                         });

TEST_F(TransferTest, OpenFailureUsesUpTheRestartOffset) {
  const struct {
    const char* name;
    char mode;
  } kCases[] = {{"missing.txt", 'r'}, {"no-such-dir/new.txt", 'w'}, {"no-such-dir/x.txt", 'a'}};
  for (const auto& c : kCases) {
    Transfer transfer;
    transfer.set_path(PathOf(c.name));
    transfer.set_restart_offset(5);
    EXPECT_FALSE(transfer.OpenFile(c.mode, UploadOpenMode::kAny)) << c.name;
    EXPECT_EQ(0, transfer.restart_offset()) << c.name;
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));
}

TEST_F(TransferTest, NegativeRestartOffsetCountsAsZero) {
  Transfer transfer;
  transfer.set_restart_offset(-20);
  EXPECT_EQ(0, transfer.restart_offset());
}

TEST_F(TransferTest, ListingLinesAreCutAt500AndCountedWithTheirLineEnd) {
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, data.InitSendLine(Transfer::kListingLineMax));
  Transfer transfer;
  transfer.BeginListing(clock.MonotonicMs());
  const std::string long_line = std::string(500, 'a') + std::string(100, 'b');
  transfer.listing_lines() = {"first", long_line, ""};
  // The send notification of InitSendLine starts the lines, as in the session.
  Step last = Step::kMoved;
  owner.on_notice = [&](const Notice& n) {
    if (last == Step::kMoved && n.id == data.id() && n.operation == WS_OP_SEND)
      last = n.status == WS_OK ? transfer.SendNextListingLine(data) : Step::kSocketError;
  };
  ASSERT_TRUE(PumpUntil([&] { return last != Step::kMoved; }));
  owner.on_notice = nullptr;
  EXPECT_EQ(Step::kDone, last);
  const std::string expected = "first\r\n" + std::string(500, 'a') + "\r\n\r\n";
  EXPECT_EQ(expected, PeerReceive(peer, expected.size()));
  EXPECT_EQ(static_cast<int64_t>(expected.size()), transfer.bytes());
  ::close(peer);
}

TEST_F(TransferTest, ListingLineWaitsWhileTheSocketIsBusy) {
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, data.InitSendLine(Transfer::kListingLineMax));
  Transfer transfer;
  transfer.BeginListing(clock.MonotonicMs());
  transfer.listing_lines() = {"one", "two"};
  EXPECT_EQ(Step::kMoved, transfer.SendNextListingLine(data));
  EXPECT_EQ(Step::kMoved, transfer.SendNextListingLine(data));
  ASSERT_EQ(1u, transfer.listing_lines().size());
  EXPECT_EQ("two", transfer.listing_lines().front());
  EXPECT_EQ(5, transfer.bytes());
  ::close(peer);
}

TEST_F(TransferTest, StepsOnAnUnusableSocketFail) {
  WriteFile("f.txt", "data");
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  Transfer transfer;
  transfer.listing_lines() = {"line"};
  // Lines need the socket's line sending.
  EXPECT_EQ(Step::kSocketError, transfer.SendNextListingLine(data));
  RWinSocket unconnected(owner_window, kNotifyMsg);
  transfer.set_path(PathOf("f.txt"));
  ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny));
  transfer.Begin(clock.MonotonicMs());
  EXPECT_EQ(Step::kSocketError, transfer.SendNextBlock(unconnected));
  EXPECT_EQ(Step::kSocketError, transfer.ReceiveNextBlock(unconnected));
  ::close(peer);
}

TEST_F(TransferTest, ReadOnAFileOpenedForWritingIsAFileError) {
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  Transfer transfer;
  transfer.set_path(PathOf("w.txt"));
  ASSERT_TRUE(transfer.OpenFile('w', UploadOpenMode::kAny));
  transfer.Begin(clock.MonotonicMs());
  EXPECT_EQ(Step::kFileError, transfer.SendNextBlock(data));
  ::close(peer);
}

TEST_F(TransferTest, ProgressReportsOnlyNewBytes) {
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, data.InitSendLine(Transfer::kListingLineMax));
  Transfer transfer;
  transfer.BeginListing(clock.MonotonicMs());
  EXPECT_FALSE(transfer.TakeProgress());
  transfer.listing_lines() = {"abc"};
  ASSERT_EQ(Step::kMoved, transfer.SendNextListingLine(data));
  EXPECT_TRUE(transfer.TakeProgress());
  EXPECT_FALSE(transfer.TakeProgress()) << "nothing moved since the last mark";
  // A new transfer starts its marks from zero.
  transfer.BeginListing(clock.MonotonicMs());
  EXPECT_FALSE(transfer.TakeProgress());
  ::close(peer);
}

TEST_F(TransferTest, EndCountsWhatIsInFlightReleaseDoesNot) {
  WriteFile("f.txt", "0123456789");
  for (bool end : {true, false}) {
    int peer;
    RWinSocket& data = AcceptedServer(&peer);
    Transfer transfer;
    transfer.set_path(PathOf("f.txt"));
    ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny));
    transfer.Begin(clock.MonotonicMs());
    ASSERT_EQ(Step::kMoved, transfer.SendNextBlock(data));
    // The block is handed to the socket: it counts once it completed.
    ASSERT_TRUE(PumpUntil([&] { return transfer.buffered() == 10; }));
    EXPECT_EQ(0, transfer.bytes());
    if (end)
      transfer.End();
    else
      transfer.ReleaseBuffer();
    EXPECT_EQ(end ? 10 : 0, transfer.bytes());
    EXPECT_EQ(0, transfer.buffered());
    transfer.CloseFile();
    ::close(peer);
  }
}

// Zero-copy downloads, blocks of listing lines and the upload block size.

class ZeroCopyTest : public TransferTest {
 public:
  Step Run(Transfer& transfer, RWinSocket& data, int peer, size_t want,
           const std::function<bool(int)>& zero_copy, std::string* received,
           const std::function<void(int)>& on_block = nullptr) {
    int block = 0;
    Step last = transfer.SendNextBlock(data, zero_copy(block));
    owner.on_notice = [&](const Notice& n) {
      if (last != Step::kMoved || n.id != data.id() || n.operation != WS_OP_SEND) return;
      if (n.status != WS_OK) return void(last = Step::kSocketError);
      ++block;
      if (on_block) on_block(block);
      last = transfer.SendNextBlock(data, zero_copy(block));
    };
    *received = PeerReceiveAll(peer, want);
    PumpUntil([&] { return last != Step::kMoved; });
    owner.on_notice = nullptr;
    return last;
  }
  // PeerReceive with more time: several megabytes through the loop.
  std::string PeerReceiveAll(int peer, size_t want) {
    std::string out;
    for (int round = 0; round < 10 && out.size() < want; ++round) {
      std::string more = PeerReceive(peer, want - out.size());
      if (more.empty()) break;
      out += more;
    }
    return out;
  }
  static std::string Pattern(size_t size) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7) ^ (i >> 12));
    return content;
  }
};

TEST_F(ZeroCopyTest, StartsAtTheRestartOffsetAndMatchesTheCopyingPath) {
  const std::string content = Pattern(2 * Transfer::kFileBlock + 77);
  WriteFile("z.bin", content);
  const int64_t size = static_cast<int64_t>(content.size());
  const int64_t kOffsets[] = {
      0, 1, Transfer::kFileBlock - 1, Transfer::kFileBlock, size - 1, size, size + 10};
  const struct {
    const char* name;
    std::function<bool(int)> zero_copy;
  } kPaths[] = {
      {"zero-copy", [](int) { return true; }},
      {"copying", [](int) { return false; }},
      // The file's position must follow what went straight from the file.
      {"alternating", [](int block) { return block % 2 == 0; }},
  };
  for (const auto& path : kPaths) {
    for (int64_t offset : kOffsets) {
      SCOPED_TRACE(std::string(path.name) + " from " + std::to_string(offset));
      int peer;
      RWinSocket& data = AcceptedServer(&peer);
      Transfer transfer;
      transfer.set_path(PathOf("z.bin"));
      transfer.set_restart_offset(offset);
      ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny));
      EXPECT_TRUE(transfer.regular_file());
      transfer.Begin(clock.MonotonicMs());
      const std::string expected = content.substr(static_cast<size_t>(std::min(offset, size)));
      std::string received;
      EXPECT_EQ(Step::kDone, Run(transfer, data, peer, expected.size(), path.zero_copy, &received));
      EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size();
      EXPECT_EQ(static_cast<int64_t>(expected.size()), transfer.bytes());
      transfer.End();
      transfer.CloseFile();
      ::close(peer);
    }
  }
}

TEST_F(ZeroCopyTest, FileLargerThan4GiBFromARestartOffsetBeyond4GiB) {
  // A sparse file: only the tail holds data.
  const int64_t kTail = (int64_t{4} << 30) + Transfer::kFileBlock;
  const std::string marker = "tail of a file beyond 4 GiB";
  {
    std::ofstream out(dir_ / "huge.bin", std::ios::binary);
    out.seekp(kTail);
    out << marker;
  }
  std::error_code ec;
  fs::resize_file(dir_ / "huge.bin", static_cast<uintmax_t>(kTail) + 2 * marker.size(), ec);
  if (ec) GTEST_SKIP() << "no sparse 4 GiB file here: " << ec.message();
  const int64_t kRestart = kTail - 100;
  for (bool zero_copy : {true, false}) {
    int peer;
    RWinSocket& data = AcceptedServer(&peer);
    Transfer transfer;
    transfer.set_path(PathOf("huge.bin"));
    transfer.set_restart_offset(kRestart);
    ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny));
    EXPECT_EQ(kRestart, transfer.restart_used());
    transfer.Begin(clock.MonotonicMs());
    const size_t want = 100 + 2 * marker.size();
    std::string received;
    EXPECT_EQ(Step::kDone,
              Run(
                  transfer, data, peer, want, [&](int) { return zero_copy; }, &received));
    ASSERT_EQ(want, received.size()) << zero_copy;
    EXPECT_EQ(std::string(100, '\0'), received.substr(0, 100)) << zero_copy;
    EXPECT_EQ(marker, received.substr(100, marker.size())) << zero_copy;
    EXPECT_EQ(static_cast<int64_t>(want), transfer.bytes());
    transfer.CloseFile();
    ::close(peer);
  }
}

TEST_F(ZeroCopyTest, FileCutBySomeoneElseEndsTheDownloadWithWhatWasThere) {
  const std::string content = Pattern(4 * Transfer::kFileBlock);
  const struct {
    const char* name;
    bool zero_copy;
    size_t cut_to;
    size_t expected;  // what reaches the peer
  } kCases[] = {
      // The cut comes after the first block went.
      {"zero-copy, cut after the block", true, 3 * Transfer::kFileBlock / 2,
       3 * Transfer::kFileBlock / 2},
      {"zero-copy, cut before the block's end", true, 1000, Transfer::kFileBlock},
      {"copying, cut after the block", false, 3 * Transfer::kFileBlock / 2,
       3 * Transfer::kFileBlock / 2},
      {"copying, cut before the block's end", false, 1000, Transfer::kBufferSize},
  };
  for (const auto& c : kCases) {
    WriteFile("cut.bin", content);
    int peer;
    RWinSocket& data = AcceptedServer(&peer);
    Transfer transfer;
    transfer.set_path(PathOf("cut.bin"));
    ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny));
    transfer.Begin(clock.MonotonicMs());
    std::string received;
    Step last = Run(
        transfer, data, peer, c.expected, [&](int) { return c.zero_copy; }, &received,
        [&](int block) {
          if (block == 1) fs::resize_file(dir_ / "cut.bin", c.cut_to);
        });
    EXPECT_EQ(Step::kDone, last) << c.name;
    char more;
    EXPECT_EQ(-1, ::recv(peer, &more, 1, MSG_DONTWAIT)) << c.name << ": nothing after the end";
    EXPECT_EQ(c.expected, received.size()) << c.name;
    EXPECT_TRUE(received == content.substr(0, c.expected)) << c.name;
    EXPECT_EQ(static_cast<int64_t>(c.expected), transfer.bytes()) << c.name;
    transfer.CloseFile();
    ::close(peer);
  }
}

TEST_F(ZeroCopyTest, BlocksStopAtTheFileEndAndFollowAFileThatGrows) {
  // A block ends where the file ends, so a small file goes in one block
  // with no empty block after it; a file that grew meanwhile is sent to its
  // new end.
  const struct {
    const char* name;
    size_t size;
    size_t grows_by;  // appended once the first block went
    int blocks;       // send notifications up to the end
  } kCases[] = {
      {"small file", 5000, 0, 1},
      {"grows after the first block", 5000, 3000, 2},
      {"a block and a bit", Transfer::kFileBlock + 10, 0, 2},
  };
  for (const auto& c : kCases) {
    const std::string content = Pattern(c.size + c.grows_by);
    WriteFile("grow.bin", content.substr(0, c.size));
    int peer;
    RWinSocket& data = AcceptedServer(&peer);
    Transfer transfer;
    transfer.set_path(PathOf("grow.bin"));
    ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny)) << c.name;
    transfer.Begin(clock.MonotonicMs());
    int blocks = 0;
    std::string received;
    EXPECT_EQ(Step::kDone,
              Run(
                  transfer, data, peer, content.size(), [](int) { return true; }, &received,
                  [&](int block) {
                    blocks = block;
                    if (block == 1 && c.grows_by > 0) {
                      std::ofstream out(dir_ / "grow.bin", std::ios::binary | std::ios::app);
                      out << content.substr(c.size);
                    }
                  }))
        << c.name;
    EXPECT_TRUE(received == content) << c.name << ": " << received.size();
    EXPECT_EQ(c.blocks, blocks) << c.name;
    EXPECT_EQ(static_cast<int64_t>(content.size()), transfer.bytes()) << c.name;
    transfer.CloseFile();
    ::close(peer);
  }
}

TEST_F(ZeroCopyTest, ProgressRepliesKeepDownloadBlocksSmall) {
  // The progress replies report whole blocks: with them on, a block is as
  // small as it has always been, on either path.
  const std::string content = Pattern(Transfer::kFileBlock + 5);
  WriteFile("p.bin", content);
  for (bool zero_copy : {true, false}) {
    for (bool progress : {true, false}) {
      int peer;
      RWinSocket& data = AcceptedServer(&peer);
      Transfer transfer;
      transfer.set_path(PathOf("p.bin"));
      transfer.set_progress_replies(progress);
      ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny));
      transfer.Begin(clock.MonotonicMs());
      int64_t largest = 0;
      std::string received;
      EXPECT_EQ(Step::kDone,
                Run(
                    transfer, data, peer, content.size(), [&](int) { return zero_copy; }, &received,
                    [&](int) { largest = std::max(largest, transfer.buffered()); }));
      EXPECT_TRUE(received == content);
      const int64_t most = progress    ? static_cast<int64_t>(Transfer::kProgressBlock)
                           : zero_copy ? Transfer::kFileBlock
                                       : static_cast<int64_t>(Transfer::kBufferSize);
      EXPECT_EQ(most, largest) << "zero copy " << zero_copy << ", progress " << progress;
      transfer.CloseFile();
      ::close(peer);
    }
  }
}

TEST_F(ZeroCopyTest, EmptyFileAndDeviceAreNotSentFromTheFile) {
  WriteFile("empty.bin", "");
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  Transfer transfer;
  transfer.set_path(PathOf("empty.bin"));
  ASSERT_TRUE(transfer.OpenFile('r', UploadOpenMode::kAny));
  EXPECT_FALSE(transfer.regular_file());
  transfer.Begin(clock.MonotonicMs());
  EXPECT_EQ(Step::kDone, transfer.SendNextBlock(data, true));
  EXPECT_EQ(0, transfer.bytes());
  transfer.CloseFile();
  ::close(peer);
  // A serial port, where the machine has one that opens.
  Transfer device;
  device.set_path("COM1:");
  if (!device.OpenFile('r', UploadOpenMode::kAny)) GTEST_SKIP() << "no COM1 here";
  EXPECT_FALSE(device.regular_file());
  device.CloseFile();
}

TEST_F(TransferTest, ListingBlocksCarryEveryLineCutAt500WithItsLineEnd) {
  auto lines = std::make_shared<Transfer::Lines>();
  lines->push_back("first");
  lines->push_back(std::string(500, 'a') + std::string(100, 'b'));
  lines->push_back("");
  lines->push_back(std::string("cut\0here", 8));
  // Enough lines for several blocks, and lines across block boundaries.
  for (int i = 0; i < 20000; ++i)
    lines->push_back("line " + std::to_string(i) + std::string(i % 97, 'x'));
  std::string expected;
  for (const std::string& line : *lines)
    expected +=
        line.substr(0, std::min(std::strlen(line.c_str()), Transfer::kListingLineMax)) + "\r\n";
  ASSERT_GT(expected.size(), 3 * Transfer::kBufferSize);
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  Transfer transfer;
  transfer.BeginListing(clock.MonotonicMs());
  transfer.SetListing(lines);
  Step last = transfer.SendNextListingBlock(data);
  owner.on_notice = [&](const Notice& n) {
    if (last == Step::kMoved && n.id == data.id() && n.operation == WS_OP_SEND)
      last = n.status == WS_OK ? transfer.SendNextListingBlock(data) : Step::kSocketError;
  };
  std::string received;
  for (int round = 0; round < 10 && received.size() < expected.size(); ++round)
    received += PeerReceive(peer, expected.size() - received.size());
  ASSERT_TRUE(PumpUntil([&] { return last != Step::kMoved; }));
  owner.on_notice = nullptr;
  EXPECT_EQ(Step::kDone, last);
  EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size();
  EXPECT_EQ(static_cast<int64_t>(expected.size()), transfer.bytes());
  EXPECT_EQ(3u + 20001u, lines->size()) << "the shared lines are not consumed";
  ::close(peer);
}

TEST_F(TransferTest, EmptyListingIsDoneAtOnce) {
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  Transfer transfer;
  transfer.BeginListing(clock.MonotonicMs());
  EXPECT_EQ(Step::kDone, transfer.SendNextListingBlock(data));
  transfer.SetListing(std::make_shared<Transfer::Lines>());
  EXPECT_EQ(Step::kDone, transfer.SendNextListingBlock(data));
  EXPECT_EQ(0, transfer.bytes());
  ::close(peer);
}

TEST_F(TransferTest, UploadBlocksAreAtMostTheReceiveBlock) {
  // The quota is checked per received block: the block size decides where a
  // refusal falls, so no block offered to it may be larger, however much
  // one read brings.
  const std::string content(3 * Transfer::kReceiveBlock + 10, 'q');
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  Transfer transfer;
  transfer.set_path(PathOf("q.bin"));
  ASSERT_TRUE(transfer.OpenFile('w', UploadOpenMode::kAny));
  transfer.Begin(clock.MonotonicMs());
  PeerSend(peer, content);
  ::close(peer);
  int64_t largest = 0;
  bool done = false;
  ASSERT_EQ(Step::kMoved, transfer.ReceiveNextBlock(data));
  owner.on_notice = [&](const Notice& n) {
    if (done || n.id != data.id() || n.operation != WS_OP_RECEIVE) return;
    transfer.TakeReceived();
    if (transfer.buffered() > 0) {
      int64_t allowed = 0;
      auto note = [&largest](int64_t block) {
        largest = std::max(largest, block);
        return true;
      };
      EXPECT_EQ(Transfer::Written::kOk, transfer.WriteBlocks(n.status == WS_OK, note, &allowed));
    }
    if (n.status != WS_OK || transfer.ReceiveNextBlock(data) != Step::kMoved) done = true;
  };
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  owner.on_notice = nullptr;
  EXPECT_EQ(static_cast<int64_t>(Transfer::kReceiveBlock), largest);
  EXPECT_EQ(static_cast<int64_t>(content.size()), transfer.bytes());
  transfer.CloseFile();
  EXPECT_TRUE(ReadFile("q.bin") == content);
}

TEST_F(TransferTest, OneLargeReadIsOfferedToTheQuotaBlockByBlock) {
  // One read brings several blocks; the quota still decides block by block,
  // the allowed blocks are written, a part block waits for the next read,
  // and an end after a refusal or a failed write counts the failing block
  // only (what the upload counted when it read one block at a time).
  constexpr int64_t kBlock = Transfer::kReceiveBlock;
  const std::string content(5 * kBlock + 10, 'z');
  const struct {
    const char* name;
    char mode;        // how the file is opened ('r': every write fails)
    int refuse_from;  // the first block the quota refuses (0 = none)
    bool whole_only;
    Transfer::Written expected;
    int64_t allowed;
    int64_t written;  // bytes in the file afterwards
    int64_t held;     // bytes still in flight
  } kCases[] = {
      {"all allowed, part block held", 'w', 0, true, Transfer::Written::kOk, 5 * kBlock, 5 * kBlock,
       10},
      {"all allowed at the end", 'w', 0, false, Transfer::Written::kOk, 5 * kBlock + 10,
       5 * kBlock + 10, 0},
      {"third block refused", 'w', 3, true, Transfer::Written::kRefused, 2 * kBlock, 2 * kBlock,
       kBlock},
      {"first block refused", 'w', 1, true, Transfer::Written::kRefused, 0, 0, kBlock},
      {"part block refused at the end", 'w', 6, false, Transfer::Written::kRefused, 5 * kBlock,
       5 * kBlock, 10},
      {"write fails", 'r', 0, true, Transfer::Written::kFileError, 5 * kBlock, 0, kBlock},
  };
  for (const auto& c : kCases) {
    WriteFile("big.bin", "");
    int peer;
    RWinSocket& data = AcceptedServer(&peer);
    Transfer transfer;
    transfer.set_path(PathOf("big.bin"));
    ASSERT_TRUE(transfer.OpenFile(c.mode, UploadOpenMode::kAny)) << c.name;
    transfer.Begin(clock.MonotonicMs());
    PeerSend(peer, content);
    // Reads until everything sent is held (a read takes what has arrived).
    while (transfer.buffered() < static_cast<int64_t>(content.size())) {
      const size_t before = owner.notices.size();
      ASSERT_EQ(Step::kMoved, transfer.ReceiveNextBlock(data)) << c.name;
      ASSERT_TRUE(PumpUntil([&] { return owner.notices.size() > before; })) << c.name;
      transfer.TakeReceived();
    }
    int blocks = 0;
    auto quota = [&](int64_t block) {
      EXPECT_LE(block, kBlock) << c.name;
      return c.refuse_from == 0 || ++blocks < c.refuse_from;
    };
    int64_t allowed = -1;
    EXPECT_EQ(c.expected, transfer.WriteBlocks(c.whole_only, quota, &allowed)) << c.name;
    EXPECT_EQ(c.allowed, allowed) << c.name;
    EXPECT_EQ(c.held, transfer.buffered()) << c.name;
    transfer.CloseFile();
    EXPECT_EQ(static_cast<size_t>(c.written), ReadFile("big.bin").size()) << c.name;
    transfer.End();
    EXPECT_EQ(c.written + c.held, transfer.bytes()) << c.name;
    ::close(peer);
  }
}

TEST_F(TransferTest, APartBlockHeldFromOneReadLeadsTheNext) {
  // The bytes left over from one read come first in the file, before what
  // the next read brings.
  constexpr int64_t kBlock = Transfer::kReceiveBlock;
  std::string first(kBlock + 100, '\0');
  std::string second(kBlock - 100, '\0');
  for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>('a' + i % 26);
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<char>('A' + i % 26);
  int peer;
  RWinSocket& data = AcceptedServer(&peer);
  Transfer transfer;
  transfer.set_path(PathOf("joined.bin"));
  ASSERT_TRUE(transfer.OpenFile('w', UploadOpenMode::kAny));
  transfer.Begin(clock.MonotonicMs());
  auto allow_all = [](int64_t) { return true; };
  int64_t allowed = 0;
  for (const std::string* part : {&first, &second}) {
    const int64_t target = transfer.buffered() + static_cast<int64_t>(part->size());
    PeerSend(peer, *part);
    while (transfer.buffered() < target) {
      const size_t before = owner.notices.size();
      ASSERT_EQ(Step::kMoved, transfer.ReceiveNextBlock(data));
      ASSERT_TRUE(PumpUntil([&] { return owner.notices.size() > before; }));
      transfer.TakeReceived();
    }
    ASSERT_EQ(Transfer::Written::kOk, transfer.WriteBlocks(true, allow_all, &allowed));
  }
  EXPECT_EQ(0, transfer.buffered());
  transfer.CloseFile();
  EXPECT_TRUE(ReadFile("joined.bin") == first + second);
  ::close(peer);
}

}  // namespace
}  // namespace tovrik::testing
