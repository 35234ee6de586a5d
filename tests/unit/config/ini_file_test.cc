/*
 * Exercises IniFile against real files in a TempDir. Parametrised read cases check lookup rules
 * and cutting to a buffer size. Parametrised edit cases compare the exact file text after one
 * Apply batch. Single tests cover null-pointer deletes, refused structural edits, detecting edits
 * made by other programs, ReadBatch scopes, objects shared per path, snapshots, and writes that
 * fail or must replace the file as a whole. Each test writes its fixture with WriteText before
 * constructing IniFile, and checks results both through the object and by reading the file back
 * with ReadText.
 */
#include "config/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_test_util.h"

namespace tovrik {
namespace {

namespace fs = std::filesystem;
using testing::AgeFile;
using testing::AsUnprivilegedUser;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// ---- Reading ----

constexpr std::string_view kReadFixture =
    "top=before any section\n"
    "; a comment\n"
    "[GLOBAL]\n"
    "PortNr = 2121\n"
    "Empty=\n"
    "Spaced =  a value with blanks  \n"
    "NoEquals\n"
    "[ USER=Alice ]\n"
    "Password=secret\n"
    "Password=second\n"
    "[global]\n"
    "Late=in a duplicate section\n";

// One lookup against kReadFixture: section, key and default go to ReadString, size is the buffer
// capacity including the terminator, and expected is what both ReadString forms must yield; name
// becomes the test name suffix.
struct ReadCase {
  const char* name;
  const char* section;
  const char* key;
  const char* def;
  size_t size;
  const char* expected;
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

// Both ReadString forms are checked on the same case. The string form must return expected. The
// buffer form must write the same text and return its length without the terminator.
TEST_P(IniReadTest, YieldsValueOrDefaultCutToSize) {
  const ReadCase& c = GetParam();
  TempDir dir;
  std::string path = dir.File("read.ini");
  WriteText(path, kReadFixture);
  IniFile file(path);

  std::string expected = c.expected;
  EXPECT_EQ(file.ReadString(c.section, c.key, c.def, c.size), expected);

  // One byte more than size is allocated and filled with '#', so a write one past the allowed size
  // changes the last byte and fails the check below.
  std::vector<char> buf(c.size + 1, '#');
  size_t n = file.ReadString(c.section, c.key, c.def, buf.data(), c.size);
  EXPECT_EQ(n, expected.size());
  // With size 0 nothing at all may be written, not even a terminator, so the buffer holds no
  // string to compare.
  if (c.size > 0) {
    EXPECT_EQ(std::string(buf.data()), expected);
  }
  EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
}

// Worked cut: size 6 leaves room for 5 characters plus the terminator, so the trimmed "a value
// with blanks" comes back as "a val", and the default "default" at size 3 comes back as "de". Late
// exists only in the second [global] block, which lookups never reach, so its default "none" is
// returned. The key top sits before any header and is not found even under an empty section name.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(
        ReadCase{"Present", "GLOBAL", "PortNr", "21", 100, "2121"},
        ReadCase{"NamesIgnoreCase", "global", "PORTNR", "21", 100, "2121"},
        ReadCase{"SectionNameTrimmed", "user=alice", "password", "", 100, "secret"},
        ReadCase{"FirstDuplicateKeyWins", "USER=Alice", "Password", "", 100, "secret"},
        ReadCase{"FirstDuplicateSectionWins", "GLOBAL", "Late", "none", 100, "none"},
        ReadCase{"MissingKeyGivesDefault", "GLOBAL", "Missing", "dflt", 100, "dflt"},
        ReadCase{"MissingSectionGivesDefault", "NOPE", "PortNr", "21", 100, "21"},
        ReadCase{"KeyBeforeAnySectionIsNotRead", "", "top", "dflt", 100, "dflt"},
        ReadCase{"LineWithoutEqualsIsNoKey", "GLOBAL", "NoEquals", "dflt", 100, "dflt"},
        ReadCase{"PresentEmptyIsNotDefault", "GLOBAL", "Empty", "dflt", 100, ""},
        ReadCase{"ValueTrimmed", "GLOBAL", "Spaced", "", 100, "a value with blanks"},
        ReadCase{"ValueCutToSizeMinusOne", "GLOBAL", "Spaced", "", 6, "a val"},
        ReadCase{"DefaultCutToSizeMinusOne", "GLOBAL", "Missing", "default", 3, "de"},
        ReadCase{"SizeOneYieldsNothing", "GLOBAL", "PortNr", "", 1, ""},
        ReadCase{"SizeZeroYieldsNothing", "GLOBAL", "PortNr", "", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Sections come back in first-seen order with their header spelling trimmed. The later [global]
// adds nothing. KeyNames lists the twice-written Password once, skips the NoEquals line, and
// yields an empty list for an unknown section.
TEST(IniFileTest, ListsSectionsAndKeysInFileOrderOnce) {
  TempDir dir;
  std::string path = dir.File("list.ini");
  WriteText(path, kReadFixture);
  IniFile file(path);
  EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"GLOBAL", "USER=Alice"}));
  EXPECT_EQ(file.KeyNames("global"), (std::vector<std::string>{"PortNr", "Empty", "Spaced"}));
  EXPECT_EQ(file.KeyNames("USER=ALICE"), (std::vector<std::string>{"Password"}));
  EXPECT_TRUE(file.KeyNames("NOPE").empty());
}

// A missing file and an empty path both read as an empty file. Only the empty path refuses writes,
// so WriteString returns false instead of creating anything.
TEST(IniFileTest, MissingFileOrEmptyPathReadsDefaultsAndEmptyPathRefusesWrites) {
  TempDir dir;
  IniFile missing(dir.File("absent.ini"));
  EXPECT_EQ(missing.ReadString("GLOBAL", "PortNr", "21"), "21");
  EXPECT_TRUE(missing.SectionNames().empty());

  IniFile no_path("");
  EXPECT_EQ(no_path.ReadString("GLOBAL", "PortNr", "21"), "21");
  EXPECT_FALSE(no_path.WriteString("GLOBAL", "PortNr", "2121"));
}

// ---- Writing: exact file text after each edit ----

struct EditCase {
  const char* name;
  // before is written to disk first, edits go to Apply as one batch, and after is the exact text
  // expected on disk afterwards, line endings included.
  const char* before;
  std::vector<IniEdit> edits;
  const char* after;
};

class IniEditTest : public ::testing::TestWithParam<EditCase> {};

// Apply must succeed. The byte-exact comparison pins down where new lines land, and that untouched
// lines keep their spelling, comments and line breaks.
TEST_P(IniEditTest, RewritesOnlyWhatTheEditIsAbout) {
  const EditCase& c = GetParam();
  TempDir dir;
  std::string path = dir.File("edit.ini");
  WriteText(path, c.before);
  IniFile file(path);
  ASSERT_TRUE(file.Apply(c.edits));
  EXPECT_EQ(ReadText(path), c.after);
  // The layer's own copy agrees with a fresh parse of the file.
  IniFile fresh(path);
  // Absent keys read "?" on both sides, so a key the fresh parse finds but the edited object lost
  // shows up as a mismatch; keys only the edited object has are not checked.
  for (const std::string& section : fresh.SectionNames())
    for (const std::string& key : fresh.KeyNames(section))
      EXPECT_EQ(file.ReadString(section, key, "?"), fresh.ReadString(section, key, "?"));
}

// Worked placements: an appended key goes right after the section's last key, before the blank
// line and comment that precede [B]. Deleting [B] takes its header, its own comment, its key and
// one blank line, but "; about C" stays with [C]. Two delete-and-set rounds leave exactly one
// blank line before the re-added [B] at the end. A CRLF file gets CRLF on every new line,
// including the blank separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEditTest,
    ::testing::Values(
        EditCase{"ReplaceInPlaceKeepsKeySpellingAndNeighbours",
                 "[A]\n; note\nKey = old\nz=1\n",
                 {IniEdit::Set("a", "KEY", "new")},
                 "[A]\n; note\nKey = new\nz=1\n"},
        EditCase{"AppendAfterLastKeyBeforeClosingComment",
                 "[A]\nx=1\n\n; about B\n[B]\ny=2\n",
                 {IniEdit::Set("A", "n", "v")},
                 "[A]\nx=1\nn=v\n\n; about B\n[B]\ny=2\n"},
        EditCase{"AppendToSectionWithoutKeys",
                 "[A]\n[B]\ny=2\n",
                 {IniEdit::Set("A", "n", "v")},
                 "[A]\nn=v\n[B]\ny=2\n"},
        EditCase{"NewSectionAtEndAfterBlankLine",
                 "[A]\nx=1\n",
                 {IniEdit::Set("B", "k", "v")},
                 "[A]\nx=1\n\n[B]\nk=v\n"},
        EditCase{"NewSectionWhenLastLineHasNoNewline",
                 "[A]\nx=1",
                 {IniEdit::Set("B", "k", "v")},
                 "[A]\nx=1\n\n[B]\nk=v\n"},
        EditCase{"NewSectionInEmptyFile", "", {IniEdit::Set("B", "k", "v")}, "[B]\nk=v\n"},
        EditCase{"DeleteKey", "[A]\nx=1\ny=2\n", {IniEdit::DeleteKey("A", "X")}, "[A]\ny=2\n"},
        EditCase{"DeleteFirstOfDuplicateKeys",
                 "[A]\nk=1\nk=2\n",
                 {IniEdit::DeleteKey("A", "k")},
                 "[A]\nk=2\n"},
        EditCase{"DeleteSectionKeepsCommentOfNextSection",
                 "[A]\nx=1\n\n[B]\n; inside B\ny=2\n\n; about C\n[C]\nz=3\n",
                 {IniEdit::DeleteSection("b")},
                 "[A]\nx=1\n\n; about C\n[C]\nz=3\n"},
        EditCase{"DeleteSectionLetsDuplicateShowThrough",
                 "[A]\nk=1\n[B]\n[A]\nk=2\n",
                 {IniEdit::DeleteSection("A")},
                 "[B]\n[A]\nk=2\n"},
        EditCase{"DeleteAndRewriteSectionDoesNotPileUpBlankLines",
                 "[A]\nx=1\n\n[B]\ny=2\n\n[C]\nz=3\n",
                 {IniEdit::DeleteSection("B"), IniEdit::Set("B", "y", "3"),
                  IniEdit::DeleteSection("B"), IniEdit::Set("B", "y", "4")},
                 "[A]\nx=1\n\n[C]\nz=3\n\n[B]\ny=4\n"},
        EditCase{"CrLfFileKeepsCrLf",
                 "[A]\r\nx=1\r\n; c\r\n",
                 {IniEdit::Set("A", "y", "2"), IniEdit::Set("B", "k", "v")},
                 "[A]\r\nx=1\r\ny=2\r\n; c\r\n\r\n[B]\r\nk=v\r\n"},
        EditCase{"RenameSectionKeepsItsLinesAndPlace",
                 "[A]\nx=1\n[USER=bob]\n; bob's own\nPassword=x\nz=1\n[C]\n",
                 {IniEdit::RenameSection("user=BOB", "USER=robert"),
                  IniEdit::Set("USER=Robert", "z", "2")},
                 "[A]\nx=1\n[USER=robert]\n; bob's own\nPassword=x\nz=2\n[C]\n"},
        EditCase{"RenameSectionToOtherLetterCase",
                 "[USER=bob]\nk=1\n",
                 {IniEdit::RenameSection("USER=bob", "USER=Bob")},
                 "[USER=Bob]\nk=1\n"},
        EditCase{"RenameSectionLetsDuplicateShowThroughUnderOldName",
                 "[A]\nk=1\n[A]\nk=2\n",
                 {IniEdit::RenameSection("A", "B"), IniEdit::Set("A", "k", "3")},
                 "[B]\nk=1\n[A]\nk=3\n"},
        EditCase{"UnknownKeysSectionsAndCommentsSurvive",
                 "# top comment\nstray=1\n[X-TOOL]\nunknown=1\n;c\n[GLOBAL]\nPortNr=21\n"
                 "Custom=keep me\n",
                 {IniEdit::Set("GLOBAL", "PortNr", "2121"), IniEdit::Set("GLOBAL", "New", "1")},
                 "# top comment\nstray=1\n[X-TOOL]\nunknown=1\n;c\n[GLOBAL]\nPortNr=2121\n"
                 "Custom=keep me\nNew=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Null stands for delete. A null value removes one key, and a null key and value remove the whole
// section. All three null is a flush that succeeds, while a null section with a key is refused.
// The file ends as [A] with only y=2.
TEST(IniFileTest, NullPointersDeleteKeyOrSection) {
  TempDir dir;
  std::string path = dir.File("null.ini");
  WriteText(path, "[A]\nx=1\ny=2\n[B]\nz=3\n");
  IniFile file(path);
  EXPECT_TRUE(file.Write("A", "x", nullptr));
  EXPECT_TRUE(file.Write("B", nullptr, nullptr));
  EXPECT_TRUE(file.Write(nullptr, nullptr, nullptr));  // flush
  EXPECT_FALSE(file.Write(nullptr, "x", "1"));
  EXPECT_EQ(ReadText(path), "[A]\ny=2\n");
}

// AgeFile moves the time stamp back, so any rewrite would show as a new stamp. Setting a key to
// its current value, or deleting an absent key or section, must report success yet leave the file
// untouched.
TEST(IniFileTest, WriteThatChangesNothingLeavesFileUntouched) {
  TempDir dir;
  std::string path = dir.File("same.ini");
  WriteText(path, "[A]\nx=1\n");
  AgeFile(path);
  auto stamp = fs::last_write_time(path);
  IniFile file(path);
  EXPECT_TRUE(file.WriteString("A", "x", "1"));
  EXPECT_TRUE(file.DeleteKey("A", "missing"));
  EXPECT_TRUE(file.DeleteSection("MISSING"));
  EXPECT_EQ(fs::last_write_time(path), stamp);
}

// Writing to an absent file creates it, holding only the new section and key.
TEST(IniFileTest, WriteCreatesMissingFile) {
  TempDir dir;
  std::string path = dir.File("new.ini");
  IniFile file(path);
  ASSERT_TRUE(file.WriteString("GLOBAL", "Version", "2.5.13.0"));
  EXPECT_EQ(ReadText(path), "[GLOBAL]\nVersion=2.5.13.0\n");
}

// Line breaks or a NUL in a value would forge lines (a whole new section
// with a password, say); "=" in a key or "]" in a section name would store
// something that reads back under another name.
TEST(IniFileTest, RefusesEditsThatWouldChangeTheFileStructure) {
  TempDir dir;
  std::string path = dir.File("inject.ini");
  const std::string before = "[USER=bob]\nPassword=x\n";
  WriteText(path, before);
  IniFile file(path);
  // The list gives one edit for each case in the comment above. It holds line breaks, a carriage
  // return and a NUL in values, and keys with "=", a leading "[" or ";", or only blanks. It also
  // holds section names with "]", a line break, an empty name or only blanks, and rename targets
  // of the same kinds.
  const std::vector<IniEdit> bad = {
      IniEdit::Set("USER=bob", "HomeDir", "/srv\n[USER=evil]\nPassword="),
      IniEdit::Set("USER=bob", "HomeDir", "/srv\r"),
      IniEdit::Set("USER=bob", "HomeDir", std::string("/srv\0x", 6)),
      IniEdit::Set("USER=bob", "Home=Dir", "v"),
      IniEdit::Set("USER=bob", "[USER=evil]", "v"),
      IniEdit::Set("USER=bob", ";comment", "v"),
      IniEdit::Set("USER=bob", "  ", "v"),
      IniEdit::Set("USER]x", "k", "v"),
      IniEdit::Set("", "k", "v"),
      IniEdit::DeleteSection("A\nB"),
      IniEdit::RenameSection("USER=bob", "USER=x]y"),
      IniEdit::RenameSection("USER=bob", "USER=x\n[GLOBAL"),
      IniEdit::RenameSection("USER=bob", " "),
  };
  // Each edit is applied alone as a one-element span, so one refusal cannot hide another; the
  // message names the section and key that slipped through.
  for (const IniEdit& edit : bad) {
    EXPECT_FALSE(file.Apply({&edit, 1})) << edit.section << " / " << edit.key.value_or("");
  }
  // One bad edit in a batch spoils the whole batch.
  std::vector<IniEdit> batch = {IniEdit::Set("USER=bob", "Ok", "1"), bad[0]};
  EXPECT_FALSE(file.Apply(batch));
  // The valid Ok edit must not reach the disk either, so the file stays byte-identical.
  EXPECT_EQ(ReadText(path), before);
}

// A rename onto a name another section has would merge two accounts.
TEST(IniFileTest, RenameOntoATakenNameFailsTheWholeBatch) {
  // The set comes before the rename in the batch, so the unchanged file also proves that an
  // earlier valid edit is dropped. The rename target differs from the existing name only in letter
  // case and still counts as taken.
  TempDir dir;
  std::string path = dir.File("taken.ini");
  const std::string before = "[USER=bob]\nk=1\n[USER=ann]\nk=2\n";
  WriteText(path, before);
  IniFile file(path);
  const std::vector<IniEdit> batch = {IniEdit::Set("USER=bob", "k", "3"),
                                      IniEdit::RenameSection("USER=bob", "user=ANN")};
  EXPECT_FALSE(file.Apply(batch));
  EXPECT_EQ(ReadText(path), before);
}

// ---- Edits made behind the layer's back ----

// An edit within the same time stamp tick as the previous version keeps
// device, inode, size and time stamp: only the contents tell.
TEST(IniFileTest, InPlaceEditWithinTheSameTimeStampTickIsSeen) {
  TempDir dir;
  std::string path = dir.File("racy.ini");
  WriteText(path, "[A]\nk=1\n");
  auto stamp = fs::last_write_time(path);
  IniFile file(path);
  ASSERT_EQ(file.ReadString("A", "k"), "1");
  WriteText(path, "[A]\nk=2\n");
  // "k=2" has the same length as "k=1", and restoring the old stamp leaves the file's metadata
  // identical to what the object last saw.
  fs::last_write_time(path, stamp);
  EXPECT_EQ(file.ReadString("A", "k"), "2");
  // A second such edit checks that detection still works after the object has already reloaded
  // once.
  WriteText(path, "[A]\nk=3\n");
  fs::last_write_time(path, stamp);
  EXPECT_EQ(file.ReadString("A", "k"), "3");
}

// After AgeFile, reading twice must parse once, so load_count stays 1. A rewrite with new contents
// must raise load_count to 2.
TEST(IniFileTest, UnchangedSettledFileIsNotParsedAgainButAnEditIs) {
  TempDir dir;
  std::string path = dir.File("settled.ini");
  WriteText(path, "[A]\nk=1\n");
  AgeFile(path);
  IniFile file(path);
  ASSERT_EQ(file.ReadString("A", "k"), "1");
  ASSERT_EQ(file.ReadString("A", "k"), "1");
  EXPECT_EQ(file.load_count(), 1u);

  WriteText(path, "[A]\nk=22\n");
  EXPECT_EQ(file.ReadString("A", "k"), "22");
  EXPECT_EQ(file.load_count(), 2u);
}

// ReadBatch takes no IniFile, yet governs reads through file. While any batch exists, reads reuse
// the state seen at its start, even across a nested batch and an outside edit. The object's own
// write refreshes its view, which then also shows the outside k=22. After the last batch ends, the
// next read looks at the file again.
TEST(IniFileTest, ReadBatchLooksAtTheFileOnceAndItsEndSeesEdits) {
  TempDir dir;
  std::string path = dir.File("batch.ini");
  WriteText(path, "[A]\nk=1\n");
  IniFile file(path);
  {
    IniFile::ReadBatch outer;
    ASSERT_EQ(file.ReadString("A", "k"), "1");
    WriteText(path, "[A]\nk=22\n");
    {
      IniFile::ReadBatch inner;  // nested: still the same look
      EXPECT_EQ(file.ReadString("A", "k"), "1");
    }
    EXPECT_EQ(file.ReadString("A", "k"), "1");
    // The file's own writes are seen at once.
    ASSERT_TRUE(file.WriteString("A", "own", "yes"));
    EXPECT_EQ(file.ReadString("A", "own"), "yes");
    EXPECT_EQ(file.ReadString("A", "k"), "22");
  }
  WriteText(path, "[A]\nk=333\n");
  EXPECT_EQ(file.ReadString("A", "k"), "333");
  {
    IniFile::ReadBatch next;  // a new batch looks again
    EXPECT_EQ(file.ReadString("A", "k"), "333");
    WriteText(path, "[A]\nk=4444\n");
    EXPECT_EQ(file.ReadString("A", "k"), "333");
  }
  // k=4444 only becomes visible once next has been destroyed.
  EXPECT_EQ(file.ReadString("A", "k"), "4444");
}

// Replacing the file by rename and deleting it are both noticed. A deleted file reads as defaults,
// and a recreated one is read again.
TEST(IniFileTest, ReplacedOrDeletedFileIsSeen) {
  TempDir dir;
  std::string path = dir.File("replaced.ini");
  WriteText(path, "[A]\nk=1\n");
  IniFile file(path);
  ASSERT_EQ(file.ReadString("A", "k"), "1");

  std::string other = dir.File("other.ini");
  WriteText(other, "[A]\nk=9\n");
  fs::rename(other, path);
  EXPECT_EQ(file.ReadString("A", "k"), "9");

  fs::remove(path);
  EXPECT_EQ(file.ReadString("A", "k", "gone"), "gone");
  WriteText(path, "[A]\nk=3\n");
  EXPECT_EQ(file.ReadString("A", "k"), "3");
}

// The write is made against the current disk text, not the object's older copy. ReloadSettings,
// added by another program in between, therefore survives, and MaxNrUsers lands after it.
TEST(IniFileTest, WriteKeepsKeysAddedMeanwhileByAnotherProgram) {
  TempDir dir;
  std::string path = dir.File("merge.ini");
  WriteText(path, "[GLOBAL]\nPortNr=21\n");
  IniFile& file = IniFile::ForPath(path);
  ASSERT_EQ(file.ReadString("GLOBAL", "PortNr"), "21");
  WriteText(path, "[GLOBAL]\nPortNr=21\nReloadSettings=TRUE\n");
  ASSERT_TRUE(file.WriteString("GLOBAL", "MaxNrUsers", "5"));
  EXPECT_EQ(ReadText(path), "[GLOBAL]\nPortNr=21\nReloadSettings=TRUE\nMaxNrUsers=5\n");
}

// ForPath hands out one object for each path, which is why the test above may hold on to a
// reference from it.
TEST(IniFileTest, ForPathSharesOneObjectPerPath) {
  TempDir dir;
  std::string a = dir.File("a.ini");
  std::string b = dir.File("b.ini");
  EXPECT_EQ(&IniFile::ForPath(a), &IniFile::ForPath(a));
  EXPECT_NE(&IniFile::ForPath(a), &IniFile::ForPath(b));
}

// A snapshot keeps the values it was taken with: after the write the old one still reads 1, while
// a new Snapshot reads 2.
TEST(IniFileTest, SnapshotStaysAsItWasWhileTheFileChanges) {
  TempDir dir;
  std::string path = dir.File("snap.ini");
  WriteText(path, "[A]\nk=1\n");
  IniFile file(path);
  auto before = file.Snapshot();
  ASSERT_TRUE(file.WriteString("A", "k", "2"));
  EXPECT_EQ(before->Read("A", "k", ""), "1");
  EXPECT_EQ(file.Snapshot()->Read("A", "k", ""), "2");
}

// ---- Atomic replacement and failed writes ----

TEST(IniFileTest, ReplacementKeepsPermissionsAndSymbolicLink) {
  // Writing through a symbolic link must keep the link a link and change the target's text. The
  // target must keep its owner read-write, group read permissions, and no leftover file may remain
  // in the directory.
  TempDir dir;
  std::string real = dir.File("real.ini");
  std::string link = dir.File("link.ini");
  WriteText(real, "[A]\nk=1\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, link);

  IniFile file(link);
  ASSERT_TRUE(file.WriteString("A", "k", "2"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadText(real), "[A]\nk=2\n");
  EXPECT_EQ(fs::status(real).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.ini", "real.ini"}));
}

// A write refused by permissions returns false and changes neither the disk nor the object's
// cached value. DeleteSection fails the same way, and no stray file is left behind.
TEST(IniFileTest, ReadOnlyFileKeepsItsValuesAndReportsFailure) {
  TempDir dir;
  std::string path = dir.File("ro.ini");
  WriteText(path, "[A]\nk=1\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  IniFile file(path);
  EXPECT_FALSE(file.WriteString("A", "k", "2"));
  EXPECT_FALSE(file.DeleteSection("A"));
  EXPECT_EQ(ReadText(path), "[A]\nk=1\n");
  EXPECT_EQ(file.ReadString("A", "k"), "1");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"ro.ini"}));
}

// The file keeps every permission bit except execute, while the directory loses write permission.
// The write is therefore expected to fail even though the file itself could be rewritten in place.
// Root ignores these bits, so the test needs an unprivileged user and skips otherwise.
TEST(IniFileTest, UnwritableDirectoryLeavesOldFileIntact) {
  TempDir dir;
  std::string path = dir.File("dir.ini");
  WriteText(path, "[A]\nk=1\n");
  fs::permissions(path, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                            ~fs::perms::others_exec);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  {
    AsUnprivilegedUser user;
    if (!user.ok()) GTEST_SKIP() << "cannot drop root privileges";
    IniFile file(path);
    ASSERT_EQ(file.ReadString("A", "k"), "1");
    EXPECT_FALSE(file.WriteString("A", "k", "2"));
    EXPECT_EQ(file.ReadString("A", "k"), "1");
  }
  EXPECT_EQ(ReadText(path), "[A]\nk=1\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"dir.ini"}));
}

// A file that exists but cannot be read reads as empty; writing the one
// key into that emptiness would wipe every other setting.
TEST(IniFileTest, UnreadableFileIsNeverWrittenOver) {
  TempDir dir;
  std::string path = dir.File("noread.ini");
  WriteText(path, "[A]\nk=1\nother=keep\n");
  // Write-only permissions on the file and full ones on the directory make only reading fail. The
  // read gives the default, and the write must still be refused.
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  fs::permissions(dir.path(), fs::perms::all);
  {
    AsUnprivilegedUser user;
    if (!user.ok()) GTEST_SKIP() << "cannot drop root privileges";
    IniFile file(path);
    EXPECT_EQ(file.ReadString("A", "k", "dflt"), "dflt");
    EXPECT_FALSE(file.WriteString("A", "k", "2"));
  }
  EXPECT_EQ(ReadText(path), "[A]\nk=1\nother=keep\n");
}

// A path inside a directory that does not exist fails to write and still reads defaults.
TEST(IniFileTest, MissingDirectoryReportsFailure) {
  TempDir dir;
  IniFile file(dir.File("no/such/dir.ini"));
  EXPECT_FALSE(file.WriteString("A", "k", "1"));
  EXPECT_EQ(file.ReadString("A", "k", "dflt"), "dflt");
}

}  // namespace
}  // namespace tovrik
