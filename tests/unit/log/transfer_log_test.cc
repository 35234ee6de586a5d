// The transfer log line against the xferlog field list: a download and an
// upload split into their fourteen fields, and the cases that would break a
// log analyser's split (blanks in names, zero seconds, missing values).
#include "log/transfer_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log_test_env.h"

namespace tovrik {
namespace {

using testing::kSat05Dec2026_021400;
using testing::ZoneGuard;

// Reading with >> treats any run of blanks as one separator, so ctime's padded day ("Dec  5")
// gives no empty field.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (in >> field) fields.push_back(field);
  return fields;
}

// current-time takes five blank-separated words ("Sat Dec  5 01:14:00 2026").
struct XferFields {
  std::string time, seconds, host, size, file, type, action, direction, mode, user, service, method,
      user_id, status;
};

// Eighteen words are five time words plus thirteen fields. The resize pads with empty strings so
// the indexing stays in range after a wrong count has already been reported.
XferFields Parse(const std::string& line) {
  std::vector<std::string> f = Split(line);
  EXPECT_EQ(f.size(), 18u) << line;
  f.resize(18);
  return {f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " " + f[4],
          f[5],
          f[6],
          f[7],
          f[8],
          f[9],
          f[10],
          f[11],
          f[12],
          f[13],
          f[14],
          f[15],
          f[16],
          f[17]};
}

TEST(TransferLogTest, DownloadAndUploadFollowTheFieldList) {
  // A fixed zone makes the local time printed for the record's end time the same on every machine.
  ZoneGuard zone("UTC0");
  TransferRecord download;
  download.end_time = kSat05Dec2026_021400;
  download.elapsed_ms = 2400;
  download.remote_host = "192.0.2.7";
  download.bytes = 123456;
  download.host_path = "/srv/ftp/pub/file.iso";
  download.anonymous = true;
  download.user = "me@example.org";
  const XferFields d = Parse(FormatXferlogLine(download));
  EXPECT_EQ(d.time, "Sat Dec 5 01:14:00 2026");
  // 2400 ms shows as 3 seconds, so part seconds round up; the upload below shows 0 ms as 1.
  EXPECT_EQ(d.seconds, "3");
  EXPECT_EQ(d.host, "192.0.2.7");
  EXPECT_EQ(d.size, "123456");
  EXPECT_EQ(d.file, "/srv/ftp/pub/file.iso");
  EXPECT_EQ(d.type, "b");
  EXPECT_EQ(d.action, "_");
  // A download is "o" and an anonymous session is "a", with the given address as the user; the
  // upload below gives "i" and "r".
  EXPECT_EQ(d.direction, "o");
  EXPECT_EQ(d.mode, "a");
  EXPECT_EQ(d.user, "me@example.org");
  EXPECT_EQ(d.service, "ftp");
  EXPECT_EQ(d.method, "0");
  EXPECT_EQ(d.user_id, "*");
  EXPECT_EQ(d.status, "c");
  // ctime(3) pads the day with a blank, which analysers expect.
  EXPECT_EQ(FormatXferlogLine(download).substr(0, 25), "Sat Dec  5 01:14:00 2026 ");

  TransferRecord upload = download;
  upload.upload = true;
  upload.anonymous = false;
  upload.user = "ALICE";
  upload.ascii = true;
  upload.complete = false;
  upload.elapsed_ms = 0;
  upload.bytes = 4096;
  // The blank in the name must come out as "_" so that splitting still yields eighteen words.
  upload.host_path = "/srv/ftp/in/my report.txt";
  // An ASCII transfer gives type "a", and an incomplete one gives status "i".
  EXPECT_EQ(FormatXferlogLine(upload),
            "Sat Dec  5 01:14:00 2026 1 192.0.2.7 4096 /srv/ftp/in/my_report.txt a _ i r ALICE "
            "ftp 0 * i");
}

// A record with an empty user and host still yields eighteen words, so empty values are written as
// a placeholder word.
TEST(TransferLogTest, EmptyFieldsKeepTheFieldCount) {
  TransferRecord r;
  r.anonymous = true;  // an anonymous user who gave no address
  EXPECT_EQ(Split(FormatXferlogLine(r)).size(), 18u);
}

TEST(TransferLogTest, LinesAreAppended) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("xferlog-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "xferlog").string();
  TransferRecord r;
  r.user = "BOB";
  ASSERT_TRUE(AppendTransferLog(path, r));
  ASSERT_TRUE(AppendTransferLog(path, r));
  std::ifstream in(path);
  std::string a, b, c;
  ASSERT_TRUE(std::getline(in, a) && std::getline(in, b));
  // Two appends of one record give two identical lines and nothing more, so each call adds to the
  // file instead of replacing it.
  EXPECT_EQ(a, b);
  EXPECT_FALSE(std::getline(in, c));
  // An empty path is expected to report success.
  EXPECT_TRUE(AppendTransferLog("", r));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tovrik
