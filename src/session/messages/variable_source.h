// VariableSource: the session values the text variables print (%name, %ip,
// %dir, %fup, %RatioCredit ...). The session implements it; the expander
// reads the server-wide figures (counters, start time, throughput, session
// counts) itself, so a source only answers for its own session.
//
// Values are asked for lazily, only when a text names the variable, so a
// value that costs an account query (ratio credit, quota use) is only
// fetched when it is shown.
//
// The expander never keeps a source beyond the call it was handed to. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "accounts/rftp_ratios.h"

namespace tovrik {

class VariableSource {
 public:
  virtual ~VariableSource() = default;

  virtual uint32_t SessionNumber() const = 0;
  // The server address the client connected to (first octet most
  // significant); the session counts and %MaxAnonymous are taken on it.
  virtual uint32_t HostIp() const = 0;
  // Upper-case account name; empty before USER.
  virtual std::string_view UserName() const = 0;
  virtual std::string_view ClientAddress() const = 0;
  // Empty while the host name look-up has not given a name.
  virtual std::string_view ClientHostName() const = 0;
  // Seconds since 1970 at which the control connection was accepted.
  virtual int64_t ConnectTime() const = 0;

  // The physical current directory ("C:\ftp\pub").
  virtual std::string_view CurrentDirectory() const = 0;
  // The current directory as the client is shown it (ClientViewPath).
  virtual std::string CurrentDirectoryView() const = 0;
  // Free bytes on the drive of the current directory. The default asks the
  // file system for the drive's root and gives 0 when it cannot tell.
  virtual uint64_t CurrentDriveFreeBytes() const;

  // This session's transfer counters.
  virtual uint32_t FilesStored() const = 0;
  virtual uint32_t FilesRetrieved() const = 0;
  virtual uint64_t BytesStored() const = 0;
  virtual uint64_t BytesRetrieved() const = 0;

  // The session's RFTPRatios: its type, Credit() (files, or bytes for the
  // byte types), up and down parts.
  virtual RatioType RatioKind() const = 0;
  virtual double RatioCredit() const = 0;
  virtual uint32_t RatioUp() const = 0;
  virtual uint32_t RatioDown() const = 0;
  // The session's RFTPQuota: Used() and Max(), in bytes.
  virtual int64_t QuotaUsed() const = 0;
  virtual int64_t QuotaMax() const = 0;
};

}  // namespace tovrik
