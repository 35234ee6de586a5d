/*
 * Checks File on drive T:. It covers open dispositions, the share table that arbitrates concurrent
 * opens in this process, and read-only files. It also covers refusal of directories and FIFOs,
 * validation of new names, offsets beyond 4 GiB, and WriteFromPipe on descriptors wrapped by
 * FileFactory::Adopt. File::Open takes a Windows path and options in the order access, share,
 * disposition, and returns a FileStatus. A refused open leaves the File not open. Whether another
 * open is allowed depends on what earlier Files still hold in the share table.
 */
#include "platform/files/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files/file_info.h"
#include "platform/pipe.h"
#include "temp_drive.h"

namespace tovrik::platform {
namespace {

class FileTest : public TempDrive {};

constexpr uint32_t kRW = kAccessRead | kAccessWrite;

TEST_F(FileTest, DispositionsTable) {
  struct Case {
    Disposition disposition;
    bool existed;
    FileStatus status;
    const char* content_after;  // nullptr: no file afterwards
    bool created;
  };
  // An existing file is truncated only by kCreateAlways and kTruncateExisting. created() is true
  // only when the open made a new file.
  const Case cases[] = {
      {Disposition::kCreateNew, true, FileStatus::kExists, "old", false},
      {Disposition::kCreateNew, false, FileStatus::kOk, "", true},
      {Disposition::kCreateAlways, true, FileStatus::kOk, "", false},
      {Disposition::kCreateAlways, false, FileStatus::kOk, "", true},
      {Disposition::kOpenExisting, true, FileStatus::kOk, "old", false},
      {Disposition::kOpenExisting, false, FileStatus::kNotFound, nullptr, false},
      {Disposition::kOpenAlways, true, FileStatus::kOk, "old", false},
      {Disposition::kOpenAlways, false, FileStatus::kOk, "", true},
      {Disposition::kTruncateExisting, true, FileStatus::kOk, "", false},
      {Disposition::kTruncateExisting, false, FileStatus::kNotFound, nullptr, false},
  };
  for (const Case& c : cases) {
    // Any existing file starts under the lowercase name, so an existing file can be told apart
    // from one the open created.
    std::filesystem::remove(Host("f.txt"));
    if (c.existed) MakeFile("f.txt", "old");
    File f;
    // Asked in another case: an existing file is found, a new one is created
    // as spelled.
    FileStatus st = File::Open("T:\\F.TXT", {kRW, kShareNone, c.disposition}, &f);
    // This is the case's index from pointer subtraction: the third entry gives 2.
    int row = static_cast<int>(&c - cases);
    EXPECT_EQ(st, c.status) << row;
    EXPECT_EQ(f.created(), c.created) << row;
    f.Close();
    // An existing file keeps its host spelling f.txt, while a new one takes the asked spelling
    // F.TXT.
    const char* name = c.existed ? "f.txt" : "F.TXT";
    ASSERT_EQ(HostExists(name), c.content_after != nullptr) << row;
    if (c.content_after) {
      EXPECT_EQ(ReadHost(name), c.content_after) << row;
    }
    // Both spellings are gone before the next case, so that case starts from the state given by
    // `existed`.
    std::filesystem::remove(Host("F.TXT"));
  }
}

TEST_F(FileTest, ShareModeConflictsTable) {
  struct Case {
    uint32_t held_access, held_share, access, share;
    bool compatible;
  };
  // The table reads as a rule: each side's access must be allowed by the other side's share mask.
  // For example, in the fifth-from-last case the holder's write is not allowed by the newcomer's
  // kShareRead, so the pair is incompatible.
  const Case cases[] = {
      {kAccessRead, kShareRead, kAccessRead, kShareRead, true},
      {kAccessRead, kShareRead, kAccessWrite, kShareRead | kShareWrite, false},
      {kAccessRead, kShareRead | kShareWrite, kAccessWrite, kShareRead, true},
      {kAccessRead, kShareNone, kAccessRead, kShareAll, false},
      {kAccessWrite, kShareNone, kAccessRead, kShareAll, false},
      {kAccessWrite, kShareRead, kAccessRead, kShareRead | kShareWrite, true},
      {kAccessWrite, kShareRead, kAccessRead, kShareRead, false},
      {kAccessWrite, kShareRead, kAccessWrite, kShareAll, false},
      {kRW, kShareRead | kShareWrite, kRW, kShareRead | kShareWrite, true},
      {kRW, kShareAll, kAccessRead, kShareRead, false},
  };
  MakeFile("shared.bin", "data");
  for (const Case& c : cases) {
    int row = static_cast<int>(&c - cases);
    // The pure check must agree with what a real second open does below.
    EXPECT_EQ(SharesCompatible(c.held_access, c.held_share, c.access, c.share), c.compatible)
        << row;
    File first, second;
    ASSERT_EQ(File::Open("T:\\shared.bin", {c.held_access, c.held_share}, &first), FileStatus::kOk);
    // A second name in another case is the same file.
    EXPECT_EQ(File::Open("T:\\SHARED.BIN", {c.access, c.share}, &second),
              c.compatible ? FileStatus::kOk : FileStatus::kSharingViolation)
        << row;
    second.Close();
    first.Close();
    // With both closed, the same request succeeds alone, so any refusal above came from the held
    // handle.
    EXPECT_EQ(File::Open("T:\\SHARED.BIN", {c.access, c.share}, &second), FileStatus::kOk) << row;
  }
  // No share-table entry outlives the Files that made it.
  EXPECT_EQ(ShareTable::Process().OpenCount(), 0u);
}

TEST_F(FileTest, RefusedOpenDoesNotTruncate) {
  MakeFile("upload.bin", "keep me");
  File reader, writer;
  ASSERT_EQ(File::Open("T:\\upload.bin", {kAccessRead, kShareRead}, &reader), FileStatus::kOk);
  // kCreateAlways would truncate, but the sharing conflict is found first, so the content stays.
  EXPECT_EQ(
      File::Open("T:\\upload.bin", {kAccessWrite, kShareNone, Disposition::kCreateAlways}, &writer),
      FileStatus::kSharingViolation);
  EXPECT_EQ(ReadHost("upload.bin"), "keep me");
}

TEST_F(FileTest, ReadOnlyRefusesWriteAccess) {
  MakeFile("ro.txt", "fixed");
  MakeReadOnly("ro.txt");
  File f;
  // Every disposition that opens for write is refused on a read-only file, including the ones that
  // would create or truncate it.
  for (Disposition d : {Disposition::kOpenExisting, Disposition::kOpenAlways,
                        Disposition::kCreateAlways, Disposition::kTruncateExisting}) {
    EXPECT_EQ(File::Open("T:\\ro.txt", {kAccessWrite, kShareNone, d}, &f),
              FileStatus::kAccessDenied);
  }
  EXPECT_EQ(ReadHost("ro.txt"), "fixed");
  EXPECT_EQ(File::Open("T:\\ro.txt", {kAccessRead}, &f), FileStatus::kOk);
  // The handle was opened for read only, so Write and Truncate through it are refused.
  EXPECT_EQ(f.Write("x", 1), FileStatus::kAccessDenied);
  EXPECT_EQ(f.Truncate(0), FileStatus::kAccessDenied);
}

TEST_F(FileTest, OnlyRegularFilesOpen) {
  MakeDir("sub");
  ASSERT_EQ(::mkfifo(Host("pipe").c_str(), 0666), 0);
  File f;
  // A directory gives kIsDirectory for read and for write access alike.
  EXPECT_EQ(File::Open("T:\\sub", {kAccessRead}, &f), FileStatus::kIsDirectory);
  EXPECT_EQ(File::Open("T:\\sub", {kAccessWrite}, &f), FileStatus::kIsDirectory);
  // A FIFO would block a plain open until a writer came; it is refused at once.
  EXPECT_EQ(File::Open("T:\\pipe", {kAccessRead}, &f), FileStatus::kAccessDenied);
  EXPECT_EQ(File::Open("T:\\Pipe", {kAccessWrite}, &f), FileStatus::kAccessDenied);
  // The refused opens left f without a descriptor.
  EXPECT_FALSE(f.is_open());
}

TEST_F(FileTest, NewNamesKeepTheirCaseAndMustBeCreatable) {
  MakeDir("Incoming");
  File f;
  // The existing directory is found in another case, and the new leaf keeps its asked spelling.
  ASSERT_EQ(File::Open("T:\\INCOMING\\New Report.TXT",
                       {kAccessWrite, kShareNone, Disposition::kCreateNew}, &f),
            FileStatus::kOk);
  EXPECT_TRUE(HostExists("Incoming/New Report.TXT"));
  // These names hold characters that cannot appear in a new Windows name. With kOpenAlways they
  // would be created, so they are refused with kInvalidName.
  for (const char* bad : {"T:\\a?b", "T:\\a*", "T:\\com1:x", "T:\\pipe|x", "T:\\line\nbreak"}) {
    EXPECT_EQ(File::Open(bad, {kAccessWrite, kShareNone, Disposition::kOpenAlways}, &f),
              FileStatus::kInvalidName)
        << bad;
  }
  // Existing host files with such names still open.
  MakeFile("odd?name", "q");
  EXPECT_EQ(File::Open("T:\\odd?name", {kAccessRead}, &f), FileStatus::kOk);
  EXPECT_EQ(File::Open("T:\\nodir\\x", {kAccessWrite, kShareNone, Disposition::kOpenAlways}, &f),
            FileStatus::kPathNotFound);
}

TEST_F(FileTest, SparseFileBeyondFourGiB) {
  // kFar is 5 GiB + 7, which is 5368709127, well past any 32-bit offset.
  constexpr uint64_t kFar = (5ull << 30) + 7;
  File f;
  ASSERT_EQ(File::Open("T:\\big.bin", {kRW, kShareNone, Disposition::kCreateNew}, &f),
            FileStatus::kOk);
  uint64_t pos = 0;
  ASSERT_EQ(f.Seek(static_cast<int64_t>(kFar), SeekOrigin::kBegin, &pos), FileStatus::kOk);
  EXPECT_EQ(pos, kFar);
  // Writing at kFar leaves a hole, so the size becomes kFar + 4 without 5 GiB of data being
  // written.
  ASSERT_EQ(f.Write("tail", 4), FileStatus::kOk);
  FileInfo info;
  ASSERT_EQ(f.GetInfo(&info), FileStatus::kOk);
  EXPECT_EQ(info.size, kFar + 4);
  // Seeking -4 from the end of kFar + 4 lands back at kFar, and the 8-byte read then returns only
  // the 4 bytes there.
  ASSERT_EQ(f.Seek(-4, SeekOrigin::kEnd, &pos), FileStatus::kOk);
  EXPECT_EQ(pos, kFar);
  char buf[8];
  size_t n = 0;
  ASSERT_EQ(f.Read(buf, sizeof(buf), &n), FileStatus::kOk);
  EXPECT_EQ(std::string(buf, n), "tail");
  // Truncate cuts the file to 4 GiB + 1, which is 4294967297. The size is read again after Close,
  // through an other-case name.
  ASSERT_EQ(f.Truncate((4ull << 30) + 1), FileStatus::kOk);
  ASSERT_EQ(f.Close(), FileStatus::kOk);
  ASSERT_EQ(GetFileInfo("T:\\BIG.BIN", &info), FileStatus::kOk);
  EXPECT_EQ(info.size, (4ull << 30) + 1);
}

// Fills the pipe with `data` (it must fit).
void FillPipe(const Pipe& pipe, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // write may take only part of the data, so the loop goes on from `done`. ASSERT_GT only
    // returns from FillPipe when it fails.
    ssize_t n = ::write(pipe.write_fd(), data.data() + done, data.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<size_t>(n);
  }
}

TEST_F(FileTest, WriteFromPipeTakesExactlyThePromisedBytes) {
  // A file opened for appending takes no splice: the bytes go through a
  // buffer instead, with the same result. Bytes beyond `size` stay in the
  // pipe, in order.
  std::string data(300 * 1024 + 7, '\0');
  // The data is 307207 bytes. Its pattern shifts every 4096 bytes, so bytes that are duplicated or
  // reordered between pages would show up.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "O_APPEND" : "plain");
    Pipe pipe;
    ASSERT_TRUE(pipe.Open(1024 * 1024));
    // The whole payload has to fit in the pipe, because FillPipe writes it all before anything
    // reads.
    ASSERT_GE(pipe.capacity(), data.size());
    FillPipe(pipe, data);
    MakeFile("p.bin", "head:");
    // There is no O_TRUNC, so "head:" stays. The plain descriptor is moved to the end so both
    // modes write after it.
    int fd = ::open(Host("p.bin").c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0));
    ASSERT_GE(fd, 0);
    if (!append) ::lseek(fd, 0, SEEK_END);
    File f = files_internal::FileFactory::Adopt(fd, kAccessWrite);
    // The first call asks for 306207 bytes and the second for the last 1000. The exact final
    // content shows that the first call took no more than it promised.
    const size_t first = data.size() - 1000;
    EXPECT_EQ(FileStatus::kOk, f.WriteFromPipe(pipe.read_fd(), first));
    EXPECT_EQ(FileStatus::kOk, f.WriteFromPipe(pipe.read_fd(), 1000));
    f.Close();
    EXPECT_TRUE(ReadHost("p.bin") == "head:" + data);
  }
}

TEST_F(FileTest, WriteFromPipeFailsWhenThePipeHoldsLess) {
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "O_APPEND" : "plain");
    Pipe pipe;
    ASSERT_TRUE(pipe.Open(65536));
    // The pipe holds 5 bytes, fewer than the 100 requested below, so the write cannot be
    // completed.
    FillPipe(pipe, "short");
    int fd = ::open(Host("q.bin").c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (append ? O_APPEND : 0), 0644);
    ASSERT_GE(fd, 0);
    File f = files_internal::FileFactory::Adopt(fd, kAccessWrite);
    EXPECT_NE(FileStatus::kOk, f.WriteFromPipe(pipe.read_fd(), 100));
    // A duplicate of the descriptor, adopted with read access only, refuses WriteFromPipe with
    // kAccessDenied.
    EXPECT_EQ(FileStatus::kAccessDenied, files_internal::FileFactory::Adopt(::dup(fd), kAccessRead)
                                             .WriteFromPipe(pipe.read_fd(), 1));
  }
}

TEST_F(FileTest, ClosedAndMisusedHandles) {
  File f;
  char c;
  size_t n;
  // A default File has no descriptor: I/O gives kBadHandle, while Close gives kOk.
  EXPECT_EQ(f.Read(&c, 1, &n), FileStatus::kBadHandle);
  EXPECT_EQ(f.Close(), FileStatus::kOk);
  MakeFile("x", "abc");
  ASSERT_EQ(File::Open("T:\\x", {kAccessRead}, &f), FileStatus::kOk);
  EXPECT_EQ(f.Seek(-1, SeekOrigin::kBegin), FileStatus::kInvalidArgument);
  EXPECT_EQ(f.SetTimes(0, 0), FileStatus::kAccessDenied);
  // kCreateAlways needs write access, so combining it with read-only access is an invalid
  // argument.
  EXPECT_EQ(File::Open("T:\\x", {kAccessRead, kShareAll, Disposition::kCreateAlways}, &f),
            FileStatus::kInvalidArgument);
  // Moving a File moves its share-table entry.
  f.Close();
  File exclusive;
  ASSERT_EQ(File::Open("T:\\x", {kAccessWrite, kShareNone}, &exclusive), FileStatus::kOk);
  // The moved-to File keeps the exclusive entry, so the next open is refused until `moved` closes.
  File moved = std::move(exclusive);
  EXPECT_EQ(File::Open("T:\\x", {kAccessRead, kShareAll}, &f), FileStatus::kSharingViolation);
  moved.Close();
  EXPECT_EQ(File::Open("T:\\x", {kAccessRead, kShareAll}, &f), FileStatus::kOk);
}

}  // namespace
}  // namespace tovrik::platform
