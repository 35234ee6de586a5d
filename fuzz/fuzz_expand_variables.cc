// Message-file variable expansion ("%name", "%dir", "%RatioCredit" ...) on
// any text, with values that come from clients (user name, directory, host
// name) chosen by the input too: "text\x01user\x01dir\x01host" after a byte
// choosing the ratio kind. Properties: the result never exceeds
// kExpandedTextMax, and a text without "%" comes out unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "session/messages/expand_variables.h"
#include "session/messages/variable_source.h"

namespace {

struct InputSource : tovrik::VariableSource {
  std::string user, dir, host;
  tovrik::RatioType ratio = tovrik::RatioType::kFilesPerSession;

  uint32_t SessionNumber() const override { return 42; }
  uint32_t HostIp() const override { return 0x7F000001; }
  std::string_view UserName() const override { return user; }
  std::string_view ClientAddress() const override { return "127.0.0.1"; }
  std::string_view ClientHostName() const override { return host; }
  int64_t ConnectTime() const override { return 1764936000; }
  std::string_view CurrentDirectory() const override { return dir; }
  std::string CurrentDirectoryView() const override { return dir; }
  uint64_t CurrentDriveFreeBytes() const override { return 123456789; }
  uint32_t FilesStored() const override { return 3; }
  uint32_t FilesRetrieved() const override { return 4; }
  uint64_t BytesStored() const override { return 5000; }
  uint64_t BytesRetrieved() const override { return 2047; }
  tovrik::RatioType RatioKind() const override { return ratio; }
  double RatioCredit() const override { return -2.5; }
  uint32_t RatioUp() const override { return 1; }
  uint32_t RatioDown() const override { return 0; }
  int64_t QuotaUsed() const override { return -1; }
  int64_t QuotaMax() const override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovrik::fuzz::FuzzInput in(data, size);
  InputSource source;
  source.ratio = static_cast<tovrik::RatioType>(in.Byte() % 4);
  const std::string text(in.Part());
  source.user = std::string(in.Part());
  source.dir = std::string(in.Part());
  source.host = std::string(in.Rest());
  const std::string out = tovrik::ExpandVariables(text, source);
  if (out.size() > tovrik::kExpandedTextMax) tovrik::fuzz::PropertyFailed();
  if (text.find('%') == std::string::npos && out != text.substr(0, tovrik::kExpandedTextMax))
    tovrik::fuzz::PropertyFailed();
  return 0;
}
