#include "session/command_table.h"

#include "session/rftps_com_interp.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {
using C = RFTPSComInterp;

constexpr CommandEntry kAnyState[] = {
    {"NOOP", &C::CmdNoop}, {"STAT", &C::CmdStat}, {"SYST", &C::CmdSyst}, {"REIN", &C::CmdRein},
    {"QUIT", &C::CmdQuit}, {"HELP", &C::CmdHelp}, {"USER", &C::CmdUser}, {"PASS", &C::CmdPass},
    {"OPEN", &C::CmdOpen}, {"FEAT", &C::CmdFeat}, {"OPTS", &C::CmdOpts}, {"HOST", &C::CmdHost},
    {"AUTH", &C::CmdAuth}, {"PBSZ", &C::CmdPbsz}, {"PROT", &C::CmdProt}, {"CCC", &C::CmdCcc},
};

constexpr CommandEntry kLoggedIn[] = {
    {"ACCT", &C::CmdAcct}, {"CDUP", &C::CmdCdup}, {"XCUP", &C::CmdCdup}, {"SMNT", &C::CmdSmnt},
    {"PASV", &C::CmdPasv}, {"ABOR", &C::CmdAbor}, {"PWD", &C::CmdPwd},   {"XPWD", &C::CmdPwd},
    {"MDTM", &C::CmdMdtm}, {"SITE", &C::CmdSite}, {"DELE", &C::CmdDele}, {"REST", &C::CmdRest},
    {"SIZE", &C::CmdSize}, {"RNTO", &C::CmdRnto}, {"RNFR", &C::CmdRnfr}, {"ALLO", &C::CmdAllo},
    {"STOR", &C::CmdStor}, {"APPE", &C::CmdAppe}, {"STOU", &C::CmdStou}, {"RETR", &C::CmdRetr},
    {"LIST", &C::CmdList}, {"NLST", &C::CmdNlst}, {"MODE", &C::CmdMode}, {"STRU", &C::CmdStru},
    {"PORT", &C::CmdPort}, {"TYPE", &C::CmdType}, {"CWD", &C::CmdCwd},   {"RMD", &C::CmdRmd},
    {"MKD", &C::CmdMkd},   {"XCWD", &C::CmdXcwd}, {"XRMD", &C::CmdXrmd}, {"XMKD", &C::CmdXmkd},
    {"EPSV", &C::CmdEpsv}, {"EPRT", &C::CmdEprt}, {"MLSD", &C::CmdMlsd}, {"MLST", &C::CmdMlst},
    {"MFMT", &C::CmdMfmt},
};

}  // namespace

std::span<const CommandEntry> CommandTable::AnyState() {
  return kAnyState;
}
std::span<const CommandEntry> CommandTable::LoggedIn() {
  return kLoggedIn;
}

bool CommandTable::KeepsRestart(std::string_view line) {
  for (std::string_view w : {"STOR", "RETR", "PORT", "PASV", "EPRT", "EPSV"})
    if (StartsWithIgnoringCase(line, w)) return true;
  return false;
}

const CommandEntry* CommandTable::Find(std::span<const CommandEntry> table, std::string_view line) {
  for (const CommandEntry& e : table)
    if (StartsWithIgnoringCase(line, e.word)) return &e;
  return nullptr;
}

const CommandEntry* CommandTable::FindWord(std::string_view word) {
  for (auto table : {AnyState(), LoggedIn()})
    for (const CommandEntry& e : table)
      if (e.word.size() == word.size() && StartsWithIgnoringCase(word, e.word)) return &e;
  return nullptr;
}

std::string_view CommandArgument(std::string_view line, size_t column) {
  return column >= line.size() ? std::string_view() : TrimBlanks(line.substr(column));
}

}  // namespace tovrik
