// The session's values for message variables, and message files.
#include <cstdio>

#include "platform/files/config_path.h"
#include "platform/files/file.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {
constexpr size_t kMessageLineMax = 159;
constexpr size_t kMessageFileMax = 65536;
}  // namespace

std::string RFTPSComInterp::ExpandSessionVariables(std::string_view text) const {
  return std::string(text);
}

bool RFTPSComInterp::SendMessageFile(const std::string& name, int code) {
  platform::File file;
  platform::OpenMode mode;
  if (platform::File::Open(platform::ConfigPathToWindows(name), mode, &file) !=
      platform::FileStatus::kOk)
    return false;
  std::string content(kMessageFileMax, '\0');
  size_t got = 0;
  file.Read(content.data(), content.size(), &got);
  content.resize(got);
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    std::string line = content.substr(pos, end == std::string::npos ? end : end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%03d-", code);
    SendReply(prefix + ExpandSessionVariables(line.substr(0, kMessageLineMax)));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return true;
}

}  // namespace tovrik
