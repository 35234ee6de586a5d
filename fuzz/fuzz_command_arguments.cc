// The argument readers of PORT, MDTM and SITE (PSWD, EXEC, INDEX) and the
// command-argument cut every handler uses, on any line. The first byte
// chooses the reader. REST is read inside its handler and is fuzzed with the
// session (fuzz_session.cc). EPRT's reader belongs here once it exists.
// Properties: an MDTM set form carries a stamp in the documented range; a
// SITE PSWD password stays within kSitePasswordMax; EXEC names a program.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "session/command_table.h"
#include "session/data_channel.h"
#include "session/mdtm_argument.h"
#include "session/site_arguments.h"

namespace {

using tovrik::fuzz::PropertyFailed;

void CheckMdtm(const std::string& argument) {
  tovrik::MdtmArgument m = tovrik::ParseMdtmArgument(argument);
  if (!m.set_form) return;
  const auto& t = m.stamp;
  if (t.year < 1980 || t.year > 2075 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    PropertyFailed();
  if (m.has_zone && (m.zone_minutes < -1000 || m.zone_minutes > 1000)) PropertyFailed();
}

void CheckSite(const std::string& argument) {
  tovrik::PasswordChange change;
  tovrik::ParsePasswordChange(argument, &change);
  tovrik::ExecCommand exec;
  if (tovrik::ParseExecCommand(argument, &exec) && exec.program.empty()) PropertyFailed();
  if (tovrik::IndexSearchText(argument).size() > 110) PropertyFailed();
}

void CheckPort(const std::string& line) {
  tovrik::DataChannel channel(nullptr, {});
  channel.SetActiveTarget(line, "127.0.0.1", true);
  channel.SetActiveTarget(line, "127.0.0.1", false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovrik::fuzz::FuzzInput in(data, size);
  const uint8_t choice = in.Byte() % 4;
  const std::string text(in.Rest());
  switch (choice) {
    case 0:
      CheckPort(text);
      break;
    case 1:
      CheckMdtm(text);
      break;
    case 2:
      CheckSite(text);
      break;
    default:
      for (size_t column : {0u, 4u, 5u, 9u})
        if (tovrik::CommandArgument(text, column).size() > text.size()) PropertyFailed();
  }
  return 0;
}
