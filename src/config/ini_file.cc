#include "config/ini_file.h"

#include <unordered_map>
#include <utility>

namespace tovrik {

using platform::FileIdentity;
using platform::FileIoStatus;

namespace {

int batch_depth = 0;
uint64_t batch_serial = 0;  // 0: no batch yet

const std::shared_ptr<const IniDocument>& EmptyDocument() {
  static const auto empty = std::make_shared<const IniDocument>();
  return empty;
}

}  // namespace

IniFile& IniFile::ForPath(const std::string& path) {
  static std::unordered_map<std::string, std::unique_ptr<IniFile>> registry;
  std::unique_ptr<IniFile>& slot = registry[path];
  if (!slot) slot = std::make_unique<IniFile>(path);
  return *slot;
}

IniFile::IniFile(std::string path) : path_(std::move(path)), doc_(EmptyDocument()) {}

void IniFile::Reset(FileIoStatus status) {
  status_ = status;
  doc_ = EmptyDocument();
  known_ = false;
  settled_ = false;
  raw_.clear();
}

void IniFile::Adopt(std::string text, std::shared_ptr<const IniDocument> doc,
                    const FileIdentity& id) {
  status_ = FileIoStatus::kOk;
  doc_ = std::move(doc);
  identity_ = id;
  known_ = true;
  settled_ = platform::IsTimestampSettled(id);
  raw_ = settled_ ? std::string() : std::move(text);
}

// The identity matched but its time stamp is recent: a write within the same
// clock tick that kept the size would look identical, so compare the bytes.
bool IniFile::RecheckContents() {
  std::string text;
  FileIdentity id;
  FileIoStatus status = platform::ReadWholeFile(path_, &text, &id);
  if (status != FileIoStatus::kOk) {
    Reset(status);
    return true;
  }
  if (text != raw_) return false;
  Adopt(std::move(text), doc_, id);
  return true;
}

IniFile::ReadBatch::ReadBatch() {
  if (batch_depth++ == 0) ++batch_serial;
}

IniFile::ReadBatch::~ReadBatch() {
  --batch_depth;
}

void IniFile::Refresh() {
  if (batch_depth > 0 && checked_in_batch_ == batch_serial) return;
  LookOnDisk();
}

void IniFile::LookOnDisk() {
  if (batch_depth > 0) checked_in_batch_ = batch_serial;
  if (path_.empty()) return Reset(FileIoStatus::kMissing);
  FileIdentity id;
  FileIoStatus status = platform::StatFile(path_, &id);
  if (status != FileIoStatus::kOk) return Reset(status);
  if (known_ && id == identity_ && (settled_ || RecheckContents())) return;

  std::string text;
  status = platform::ReadWholeFile(path_, &text, &id);
  if (status != FileIoStatus::kOk) return Reset(status);
  auto doc = std::make_shared<const IniDocument>(IniDocument::Parse(text));
  ++loads_;
  Adopt(std::move(text), std::move(doc), id);
}

std::shared_ptr<const IniDocument> IniFile::Snapshot() {
  Refresh();
  return doc_;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def, size_t size) {
  Refresh();
  return doc_->Read(section, key, def, size);
}

size_t IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def,
                           char* buf, size_t size) {
  Refresh();
  return doc_->Read(section, key, def, buf, size);
}

std::vector<std::string> IniFile::SectionNames() {
  Refresh();
  return doc_->SectionNames();
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) {
  Refresh();
  return doc_->KeyNames(section);
}

bool IniFile::Write(const char* section, const char* key, const char* value) {
  if (!section) return !key && !value && Flush();
  if (!key) return !value && DeleteSection(section);
  if (!value) return DeleteKey(section, key);
  return WriteString(section, key, value);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  IniEdit edit = IniEdit::Set(section, key, value);
  return Apply({&edit, 1});
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  IniEdit edit = IniEdit::DeleteKey(section, key);
  return Apply({&edit, 1});
}

bool IniFile::DeleteSection(std::string_view section) {
  IniEdit edit = IniEdit::DeleteSection(section);
  return Apply({&edit, 1});
}

bool IniFile::Apply(std::span<const IniEdit> edits) {
  if (path_.empty()) return false;
  for (const IniEdit& edit : edits)
    if (!IsValidIniEdit(edit)) return false;
  // Even within a read batch: a write must apply to the file as it is on
  // disk now, or it would undo another program's edit.
  LookOnDisk();
  // A file that exists but could not be read must not be replaced by what
  // little this write would put in it.
  if (status_ == FileIoStatus::kError) return false;

  IniDocument next = *doc_;
  bool any_change = false;
  for (const IniEdit& edit : edits) {
    bool changed = false;
    if (!next.Apply(edit, &changed)) return false;  // a rename onto a taken name
    any_change |= changed;
  }
  if (!any_change) return true;

  std::string text = next.Serialize();
  FileIdentity id;
  if (!platform::ReplaceFileAtomically(path_, text, &id)) return false;
  Adopt(std::move(text), std::make_shared<const IniDocument>(std::move(next)), id);
  return true;
}

bool IniFile::Flush() {
  return true;
}

}  // namespace tovrik
