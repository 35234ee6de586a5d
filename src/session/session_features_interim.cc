// INTERIM, until the FEAT/OPTS commands of their own land: just enough of
// FEAT and OPTS (RFC 2389) for clients to find and tune MLSD, MLST and MFMT.
// FEAT names only what this branch serves; OPTS passes "MLST" on to
// OptsMlst and refuses every other command name. To be replaced as a whole
// (this file, its two declarations and its two table entries; the real
// handlers take the same names CmdFeat and CmdOpts) by the real FEAT and OPTS.
#include "listing/machine_facts.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"
#include "util/ascii_case.h"

namespace tovrik {

void RFTPSComInterp::CmdFeat(std::string_view) {
  SendReply("211-Features:");
  SendReply(" MDTM");
  SendReply(" MFMT");
  SendReply(" MLST " + FactNames(mlst_facts_, true));
  SendReply(" SIZE");
  SendReply("211 End");
}

void RFTPSComInterp::CmdOpts(std::string_view line) {
  std::string_view argument = CommandArgument(line, 4);
  std::string_view word = argument.substr(0, argument.find_first_of(" \t"));
  if (!EqualsIgnoringCase(word, "MLST")) return SendReply("501 Option not understood.");
  OptsMlst(CommandArgument(argument, word.size()));
}

}  // namespace tovrik
