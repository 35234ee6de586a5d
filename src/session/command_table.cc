#include "session/command_table.h"

#include <strings.h>

#include "config/ini_text.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {
using C = RFTPSComInterp;

// Handlers of commands whose implementation comes with later work answer
// "502 Command not implemented." until then.
constexpr CommandEntry kAnyState[] = {
    {"NOOP", &C::CmdNoop}, {"STAT", &C::CmdNotImplemented}, {"SYST", &C::CmdNotImplemented},
    {"REIN", &C::CmdRein}, {"QUIT", &C::CmdQuit},           {"HELP", &C::CmdNotImplemented},
    {"USER", &C::CmdUser}, {"PASS", &C::CmdPass},           {"OPEN", &C::CmdOpen},
};

constexpr CommandEntry kLoggedIn[] = {
    {"ACCT", &C::CmdAcct},           {"CDUP", &C::CmdNotImplemented},
    {"XCUP", &C::CmdNotImplemented}, {"SMNT", &C::CmdSmnt},
    {"PASV", &C::CmdNotImplemented}, {"ABOR", &C::CmdNotImplemented},
    {"PWD", &C::CmdNotImplemented},  {"XPWD", &C::CmdNotImplemented},
    {"MDTM", &C::CmdNotImplemented}, {"SITE", &C::CmdNotImplemented},
    {"DELE", &C::CmdNotImplemented}, {"REST", &C::CmdNotImplemented},
    {"SIZE", &C::CmdNotImplemented}, {"RNTO", &C::CmdNotImplemented},
    {"RNFR", &C::CmdNotImplemented}, {"ALLO", &C::CmdNotImplemented},
    {"STOR", &C::CmdNotImplemented}, {"APPE", &C::CmdNotImplemented},
    {"STOU", &C::CmdNotImplemented}, {"RETR", &C::CmdNotImplemented},
    {"LIST", &C::CmdNotImplemented}, {"NLST", &C::CmdNotImplemented},
    {"MODE", &C::CmdNotImplemented}, {"STRU", &C::CmdNotImplemented},
    {"PORT", &C::CmdNotImplemented}, {"TYPE", &C::CmdNotImplemented},
    {"CWD", &C::CmdNotImplemented},  {"RMD", &C::CmdNotImplemented},
    {"MKD", &C::CmdNotImplemented},  {"XCWD", &C::CmdNotImplemented},
    {"XRMD", &C::CmdNotImplemented}, {"XMKD", &C::CmdNotImplemented},
};

bool StartsWithWord(std::string_view line, std::string_view word) {
  return line.size() >= word.size() && ::strncasecmp(line.data(), word.data(), word.size()) == 0;
}
}  // namespace

std::span<const CommandEntry> CommandTable::AnyState() {
  return kAnyState;
}
std::span<const CommandEntry> CommandTable::LoggedIn() {
  return kLoggedIn;
}

bool CommandTable::KeepsRestart(std::string_view line) {
  for (std::string_view w : {"STOR", "RETR", "PORT", "PASV"})
    if (StartsWithWord(line, w)) return true;
  return false;
}

const CommandEntry* CommandTable::Find(std::span<const CommandEntry> table, std::string_view line) {
  for (const CommandEntry& e : table)
    if (StartsWithWord(line, e.word)) return &e;
  return nullptr;
}

const CommandEntry* CommandTable::FindWord(std::string_view word) {
  for (auto table : {AnyState(), LoggedIn()})
    for (const CommandEntry& e : table)
      if (e.word.size() == word.size() && StartsWithWord(word, e.word)) return &e;
  return nullptr;
}

std::string_view CommandArgument(std::string_view line, size_t column) {
  return column >= line.size() ? std::string_view() : TrimBlanks(line.substr(column));
}

}  // namespace tovrik
