// The transfer part over real files in a temporary directory and a real data
// connection on 127.0.0.1: restart offsets for reading, writing and
// appending, the block and listing-line steps with their byte counts, and
// the progress mark.
#include "session/transfer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
  // close. False when a step failed.
  bool RunUpload(Transfer& transfer, RWinSocket& data) {
    bool done = false;
    bool ok = transfer.ReceiveNextBlock(data) == Step::kMoved;
    owner.on_notice = [&](const Notice& n) {
      if (done || n.id != data.id() || n.operation != WS_OP_RECEIVE) return;
      done = true;
      if (n.status != WS_OK && n.status != WS_SoftClose) return void(ok = false);
      if (transfer.buffered() > 0 && !transfer.WriteReceived()) return void(ok = false);
      if (n.status == WS_SoftClose) return;
      done = false;
      if (transfer.ReceiveNextBlock(data) != Step::kMoved) done = true, ok = false;
    };
    EXPECT_TRUE(PumpUntil([&] { return done || !ok; }));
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

TEST_F(TransferTest, UploadHonoursModeAndRestartOffset) {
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
    EXPECT_TRUE(RunUpload(transfer, data)) << c.name;
    EXPECT_EQ(2, transfer.bytes()) << c.name;
    transfer.End();
    transfer.CloseFile();
    EXPECT_EQ(c.result, ReadFile(name)) << c.name;
  }
}

TEST_F(TransferTest, UploadOfSeveralBlocksKeepsEveryByte) {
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
  ASSERT_TRUE(RunUpload(transfer, data));
  EXPECT_EQ(static_cast<int64_t>(content.size()), transfer.bytes());
  transfer.CloseFile();
  EXPECT_TRUE(ReadFile("big.bin") == content);
}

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

}  // namespace
}  // namespace tovrik::testing
