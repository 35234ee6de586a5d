// SIZE, ALLO, HELP, SYST and the transfer parameters TYPE, MODE and STRU.
#include <cstdio>
#include <string>

#include "log/text_ids.h"
#include "paths/path_text.h"
#include "platform/files/disk_space.h"
#include "platform/files/file_info.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {

constexpr size_t kWordColumn = 4;
constexpr size_t kArgumentMax = 511;
constexpr size_t kParameterColumn = 5;  // column 4 is the blank after the word
constexpr size_t kTypeNumberColumn = 6;

constexpr int kHelpLines[] = {kReplyHelpHeader, kReplyHelpRow1, kReplyHelpRow2, kReplyHelpRow3,
                              kReplyHelpRow4,   kReplyHelpRow5, kReplyHelpOkay};

// The parameter letter of TYPE, MODE and STRU; 0 when there is none.
char ParameterLetter(const std::string& upper) {
  for (size_t i = kParameterColumn; i < upper.size(); ++i)
    if (upper[i] != ' ' && upper[i] != '\t') return upper[i];
  return 0;
}

struct ParameterReply {
  char letter;
  int reply;
};

// MODE and STRU change nothing; they only say which values they accept.
constexpr ParameterReply kModeReplies[] = {{'S', kReplyModeStreamOkay}};
constexpr ParameterReply kStruReplies[] = {{'F', kReplyStruFileOkay}, {'R', kReplyStruRecordOkay}};

template <size_t N>
int ReplyFor(const ParameterReply (&table)[N], char letter, int otherwise) {
  for (const ParameterReply& r : table)
    if (r.letter == letter) return r.reply;
  return otherwise;
}

bool IsLocalByteSize8(const std::string& upper) {
  int bits = 0;
  return upper.size() > kTypeNumberColumn &&
         std::sscanf(upper.c_str() + kTypeNumberColumn, "%d", &bits) == 1 && bits == 8;
}

}  // namespace

void RFTPSComInterp::CmdSize(std::string_view line) {
  std::string_view argument = CommandArgument(line, kWordColumn).substr(0, kArgumentMax);
  if (argument.empty()) {
    Reply(kReplySizeSyntaxError);
    return;
  }
  std::string path = ResolveArgument(argument, /*devices=*/true);
  if (!MayAccess(TVRK_ReadFile, path) &&
      !MayAccess(TVRK_ListDir, std::string(path.substr(0, path.rfind('\\'))))) {
    Reply(kReplySizePermissionDenied);
    return;
  }
  platform::FileInfo info;
  if (!platform::IsExistingFile(path)) {
    Reply(kReplySizeNoSuchFile, ClientView(path));
    return;
  }
  if (platform::GetFileInfo(path, &info) != platform::FileStatus::kOk) info.size = 0;
  Reply(kReplySizeValue, static_cast<long>(info.size));
}

void RFTPSComInterp::CmdAllo(std::string_view line) {
  unsigned long wanted = 0;
  if (std::sscanf(std::string(line).c_str(), "%*5s %lu", &wanted) != 1) {
    Reply(kReplyAlloSyntaxError);
    return;
  }
  const char drive = AsciiToUpper(login_.current_dir().at(0));
  platform::DiskSpace space;
  if (platform::GetDiskSpace(std::string(1, drive) + ":\\", &space) != platform::FileStatus::kOk) {
    Reply(kReplyAlloFreeSpaceUnknown);
    return;
  }
  const unsigned long free_bytes = space.free_bytes;
  Reply(free_bytes < wanted ? kReplyAlloNotEnoughSpace : kReplyAlloSpaceAvailable, free_bytes,
        drive);
}

void RFTPSComInterp::CmdHelp(std::string_view) {
  for (int id : kHelpLines) Reply(id);
}

void RFTPSComInterp::CmdSyst(std::string_view) {
  Reply(kReplySystType);
}

void RFTPSComInterp::CmdType(std::string_view line) {
  const std::string upper = UpperCase(line);
  switch (ParameterLetter(upper)) {
    case 'A':
      transfer_.set_ascii(true);
      Reply(kReplyTypeAscii);
      return;
    case 'I':
      transfer_.set_ascii(false);
      Reply(kReplyTypeImage);
      return;
    case 'L':
      if (IsLocalByteSize8(upper)) {
        transfer_.set_ascii(false);
        Reply(kReplyTypeImage);
        return;
      }
      break;
    default:
      break;
  }
  Reply(kReplyTypeUnsupported);
}

void RFTPSComInterp::CmdMode(std::string_view line) {
  Reply(ReplyFor(kModeReplies, ParameterLetter(UpperCase(line)), kReplyModeUnsupported));
}

void RFTPSComInterp::CmdStru(std::string_view line) {
  Reply(ReplyFor(kStruReplies, ParameterLetter(UpperCase(line)), kReplyStruUnsupported));
}

}  // namespace tovrik
