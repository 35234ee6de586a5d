#include "console/user_info_rows.h"

#include <cstdio>

namespace tovrik {

namespace {

// " 45%" while some of the file has gone, else "".
std::string PercentText(const SessionRowRecord& row) {
  if (row.file_size <= 0) return "";
  int64_t share = row.bytes * 100 / row.file_size;
  if (share <= 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, " %02d%%", static_cast<int>(share));
  return text;
}

}  // namespace

std::string TransferText(const SessionRowRecord& row) {
  const std::string bytes = std::to_string(row.bytes);
  switch (row.activity) {
    case TransferActivity::kSending:
      return "Snd" + PercentText(row) + ": " + bytes + "\t" + row.path;
    case TransferActivity::kReceiving:
      return "Rcv" + PercentText(row) + ": " + bytes + "\t" + row.path;
    case TransferActivity::kListing:
      return "Dir: " + bytes + "\t" + row.path;
    case TransferActivity::kConnectingSend:
      return "Snd. Connecting\t" + row.path;
    case TransferActivity::kConnectingReceive:
      return "Rcv. Connecting\t" + row.path;
    case TransferActivity::kConnectingList:
      return "Dir. Connecting\t" + row.path;
    case TransferActivity::kNone:
      break;
  }
  return "None";
}

std::string SessionRowText(const SessionRowRecord& row) {
  char head[64];
  std::snprintf(head, sizeof head, "%u\t%d:%02d:%02d\t", row.number, row.hour, row.minute,
                row.second);
  return head + row.user_name + "\t" + row.client_address + "\t" + TransferText(row);
}

const char* ActivityName(TransferActivity activity) {
  switch (activity) {
    case TransferActivity::kSending:
      return "send";
    case TransferActivity::kReceiving:
      return "receive";
    case TransferActivity::kListing:
      return "list";
    case TransferActivity::kConnectingSend:
    case TransferActivity::kConnectingReceive:
    case TransferActivity::kConnectingList:
      return "connecting";
    case TransferActivity::kNone:
      break;
  }
  return "none";
}

}  // namespace tovrik
