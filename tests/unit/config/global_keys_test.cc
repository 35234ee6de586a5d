/*
 * Tests for the GLOBAL section: what loads when the file is empty, missing or unnamed, which words
 * and numbers each key accepts, and the exact text each key is written as. Key lines are parsed in
 * memory through IniDocument under a prepended [GLOBAL] header. Writes go through IniFile to a
 * real file in a TempDir, which is then read back byte for byte. The key table GlobalKeyTable()
 * ties everything together: every row's read default must load as the built-in value, and every
 * row the server writes must load back unchanged. Parse rules vary by key: switches accept
 * different words, numbers below a minimum keep the default, and some values are capped.
 */
#include "config/global_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/config_test_util.h"
#include "util/ascii_case.h"

namespace tovrik {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// A default-constructed GlobalSettings, the built-in values that the loads are compared with.
const GlobalSettings kDefaults;

// Prepends the section header, so each case gives only its key lines, and parses in memory without
// touching disk.
GlobalSettings LoadGlobal(std::string_view body) {
  return LoadGlobalSettings(IniDocument::Parse("[GLOBAL]\n" + std::string(body)));
}

// No file, an empty file and an empty path must all give exactly the built-in settings.
TEST(GlobalKeysTest, EmptyFileMissingFileAndEmptyPathGiveBuiltInDefaults) {
  TempDir dir;
  std::string path = dir.File("empty.ini");
  WriteText(path, "");
  EXPECT_EQ(LoadGlobalSettings(path), kDefaults);
  EXPECT_EQ(LoadGlobalSettings(dir.File("absent.ini")), kDefaults);
  EXPECT_EQ(LoadGlobalSettings(std::string()), kDefaults);

  // Pins some built-in values: dir_cache_limits() returns the pair {25, 600} when nothing is set.
  const GlobalSettings& d = kDefaults;
  EXPECT_EQ(d.speed_limit, -1);
  EXPECT_EQ(d.port_nr, 21);
  EXPECT_EQ(d.packet_time_out, 300);
  EXPECT_EQ(d.window, (WindowRect{50, 50, 500, 300}));
  EXPECT_EQ(d.dir_cache_limits(), (DirCacheLimits{25, 600}));
  EXPECT_FALSE(d.security_off());
  EXPECT_TRUE(d.keep_name_case());
}

// The default text of a row and the built-in value of its field must say
// the same thing: the file's default and the program's default.
TEST(GlobalKeysTest, ReadDefaultsAgreeWithBuiltInValues) {
  // For every row, loading its read default must leave every field at the built-in value.
  // FindGlobalKey on the folded name must return this very row, so no two rows share a name when
  // case is ignored.
  for (const GlobalKeyDef& def : GlobalKeyTable()) {
    SCOPED_TRACE(std::string(def.name));
    GlobalSettings with_default_text =
        LoadGlobal(std::string(def.name) + "=" + std::string(def.read_default) + "\n");
    EXPECT_EQ(with_default_text, kDefaults);
    EXPECT_EQ(FindGlobalKey(FoldCase(def.name)), &def);
  }
}

// name becomes the test name through the generator at the end of the instantiation; body holds the
// key lines and check asserts on the result.
struct ParseCase {
  const char* name;
  const char* body;
  void (*check)(const GlobalSettings&);
};

class GlobalParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GlobalParseTest, ReadsKey) {
  GetParam().check(LoadGlobal(GetParam().body));
}

// Switch words differ by key. ReloadSettings takes "yes" but not "ON", while AutoStart takes "ON".
// Security stays on for a word it does not know. ShowToolBar is hidden only by a false word.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalParseTest,
    ::testing::
        Values(
            ParseCase{"ReloadOnIsNotARequest", "ReloadSettings=ON\n",
                      [](const GlobalSettings& s) { EXPECT_FALSE(s.reload_settings); }},
            ParseCase{"ReloadYes", "ReloadSettings=yes\n",
                      [](const GlobalSettings& s) { EXPECT_TRUE(s.reload_settings); }},
            ParseCase{"AutoStartOn", "AutoStart=ON\n",
                      [](const GlobalSettings& s) { EXPECT_TRUE(s.auto_start); }},
            ParseCase{"SecurityUnknownWordStaysOn", "Security=sometimes\n",
                      [](const GlobalSettings& s) { EXPECT_FALSE(s.security_off()); }},
            ParseCase{"SecurityOff", "Security=oFf\n",
                      [](const GlobalSettings& s) { EXPECT_TRUE(s.security_off()); }},
            ParseCase{"EncryptPasswordsNo", "EncryptPasswords=No\n",
                      [](const GlobalSettings& s) { EXPECT_FALSE(s.encrypt_passwords); }},
            ParseCase{"LowerCaseClearsKeepNameCase", "LowerCaseFileDir=on\n",
                      [](const GlobalSettings& s) { EXPECT_FALSE(s.keep_name_case()); }},
            ParseCase{"SwitchesWithOn",
                      "DeletePartialUploads=on\nBlockFTPBounceAttack=1\nBlockAntiTimeOut=YES\n"
                      "ListenToIPHomesOnly=On\nAntiHammer=on\nCheckAnonPass=ON\n",
                      [](const GlobalSettings& s) {
                        // "on", "1", "YES" and "On" all count as true for these six switches.
                        EXPECT_TRUE(s.delete_partial_uploads);
                        EXPECT_TRUE(s.block_ftp_bounce_attack);
                        EXPECT_TRUE(s.block_anti_time_out);
                        EXPECT_TRUE(s.listen_to_ip_homes_only);
                        EXPECT_TRUE(s.anti_hammer);
                        EXPECT_TRUE(s.check_anon_pass);
                      }},
            ParseCase{"StartFlagsRefuseOn", "StartIconic=ON\nStartMaximized=on\nInvisible=On\n",
                      [](const GlobalSettings& s) {
                        // Unlike AutoStart, these start flags stay false for "ON" in any case.
                        EXPECT_FALSE(s.start_iconic);
                        EXPECT_FALSE(s.start_maximized);
                        EXPECT_FALSE(s.invisible);
                      }},
            ParseCase{"ToolBarOnlyFalseWordsHideIt", "ShowToolBar=perhaps\nShowBmpMenus=no\n",
                      [](const GlobalSettings& s) {
                        // "perhaps" leaves the tool bar shown, while "no" hides the menu bitmaps.
                        EXPECT_TRUE(s.show_tool_bar);
                        EXPECT_FALSE(s.show_bmp_menus);
                      }},
            ParseCase{"DirCacheCappedAt150", "DirCacheSize=400\nDirCacheTime=60\n",
                      [](const GlobalSettings& s) {
                        // The field keeps the raw 400, but dir_cache_limits() caps it, so {400,
                        // 60} becomes {150, 60}.
                        EXPECT_EQ(s.dir_cache_size, 400);
                        EXPECT_EQ(s.dir_cache_limits(), (DirCacheLimits{150, 60}));
                      }},
            ParseCase{"DirCacheOff", "DirCacheEnable=NO\nDirCacheSize=40\n",
                      [](const GlobalSettings& s) {
                        // A disabled cache gives {1, 5} whatever the size, here 40.
                        EXPECT_EQ(s.dir_cache_limits(), (DirCacheLimits{1, 5}));
                      }},
            ParseCase{"SpeedLimitUnparsable", "SpeedLimit=fast\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.speed_limit, -1); }},
            ParseCase{"SpeedLimit", "SpeedLimit=5000\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.speed_limit, 5000); }},
            ParseCase{"WindowWithThreeNumbersKeepsDefault", "Window=10,20,300\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.window, WindowRect{}); }},
            ParseCase{"Window", "Window=10, 20,300,-400\n",
                      [](const GlobalSettings& s) {
                        // Blanks after a comma are allowed and negative numbers are kept.
                        EXPECT_EQ(s.window, (WindowRect{10, 20, 300, -400}));
                      }},
            ParseCase{"UserInfoWinAbsentOrBad", "UserInfoWin=1,2\n",
                      [](const GlobalSettings& s) { EXPECT_FALSE(s.user_info_win); }},
            ParseCase{"UserInfoWin", "UserInfoWin=1,2,3,4\n",
                      [](const GlobalSettings& s) {
                        EXPECT_EQ(s.user_info_win, (WindowRect{1, 2, 3, 4}));
                      }},
            ParseCase{"LogFontFaceWithBlanks", "LogFont=-13,700,1,0,0,0,Courier New\n",
                      [](const GlobalSettings& s) {
                        // After the six numbers, the rest of the line is the face name, blanks
                        // included. An empty face leaves the whole font at its default.
                        EXPECT_EQ(s.log_font, (LogFontSpec{-13, 700, 1, 0, 0, 0, "Courier New"}));
                      }},
            ParseCase{"LogFontIncomplete", "LogFont=-13,700,1,0,0,0,\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.log_font, kDefaults.log_font); }},
            ParseCase{"PortNegativeOrTooBigKeeps21", "PortNr=-1\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.port_nr, 21); }},
            ParseCase{"PortTooBig", "PortNr=70000\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.port_nr, 21); }},
            ParseCase{"Port", "PortNr=2121\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.port_nr, 2121); }},
            ParseCase{"MaxNrUsers", "MaxNrUsers=5\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.max_nr_users, 5); }},
            ParseCase{"UploadModeAnyCase", "OpenFilesUploadMode=exclusive\n",
                      [](const GlobalSettings& s) {
                        EXPECT_EQ(s.open_files_upload_mode, UploadOpenMode::kExclusive);
                      }},
            ParseCase{"UploadModeUnknownIsAny", "OpenFilesUploadMode=Whatever\n",
                      [](const GlobalSettings& s) {
                        EXPECT_EQ(s.open_files_upload_mode, UploadOpenMode::kAny);
                      }},
            ParseCase{"DirListMaskFirstNine", "DirListMask=rwxr-x---extra\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.dir_list_mask, "rwxr-x---"); }},
            ParseCase{"DirListMaskInvalidCharacter", "DirListMask=rwxr-xr-q\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.dir_list_mask, "rwxrwxrwx"); }},
            ParseCase{"DirListMaskTooShort", "DirListMask=rw-\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.dir_list_mask, "rwxrwxrwx"); }},
            ParseCase{"MessageAndLinkFiles",
                      "DirChangeMesFile=.message\nLinkFile2=/srv/ftp/links.lnk\n",
                      [](const GlobalSettings& s) {
                        EXPECT_EQ(s.dir_change_mes_file, ".message");
                        EXPECT_EQ(s.link_file2, "/srv/ftp/links.lnk");
                      }},
            ParseCase{"AntiHammerValuesBelowOneKeepDefaults",
                      "AntiHammerWindow=0\nAntiHammerTries=-2\nAntiHammerBlock=600\n",
                      [](const GlobalSettings& s) {
                        // 0 and -2 are below one and keep the defaults 30 and 4, while 600 is
                        // taken as written.
                        EXPECT_EQ(s.anti_hammer_window, 30);
                        EXPECT_EQ(s.anti_hammer_tries, 4);
                        EXPECT_EQ(s.anti_hammer_block, 600);
                      }},
            ParseCase{"SocketOptionsThreeWay",
                      "SocketInlineOOB=on\nSocketKeepAlive=OFF\nSocketNoNagle=sometimes\n",
                      [](const GlobalSettings& s) {
                        // Three outcomes: a true word gives 1, a false word gives 0, and any other
                        // word gives -1.
                        EXPECT_EQ(s.socket_inline_oob, 1);
                        EXPECT_EQ(s.socket_keep_alive, 0);
                        EXPECT_EQ(s.socket_no_nagle, -1);
                      }},
            ParseCase{"SocketBuffersBelowOneLeaveSystemDefault",
                      "SocketRcvBuffer=0\nSocketSndBuffer=65536\n",
                      [](const GlobalSettings& s) {
                        // 0 is below one and gives -1, the value meaning no buffer size is set.
                        EXPECT_EQ(s.socket_rcv_buffer, -1);
                        EXPECT_EQ(s.socket_snd_buffer, 65536);
                      }},
            ParseCase{
                "NotSentLowatDefaultsTo64KiB",
                "", [](const GlobalSettings& s) { EXPECT_EQ(s.socket_not_sent_lowat, 65536); }},
            ParseCase{"NotSentLowatZeroTurnsItOff", "SocketNotSentLowat=0\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.socket_not_sent_lowat, 0); }},
            ParseCase{"NotSentLowatNegativeKeepsDefault", "SocketNotSentLowat=-5\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.socket_not_sent_lowat, 65536); }},
            ParseCase{"PacketTimeOutRaisedToFive", "PacketTimeOut=2\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.packet_time_out, 5); }},
            ParseCase{"PacketTimeOutZeroKeepsDefault", "PacketTimeOut=0\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.packet_time_out, 300); }},
            ParseCase{"PassphraseKey", "PassphraseKey=two words\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.passphrase_key, "two words"); }},
            ParseCase{"PassphraseKeyEmptyIsAKeyToo", "PassphraseKey=\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.passphrase_key, ""); }},
            ParseCase{"Version", "Version=2.4.2.5\n",
                      [](const GlobalSettings& s) { EXPECT_EQ(s.version_number(), 2040205); }},
            ParseCase{"KeyNamesIgnoreCase", "portnr=2121\nSECURITY=off\n",
                      [](const GlobalSettings& s) {
                        // Key names match whatever their case, and the values are still read by
                        // their own rules.
                        EXPECT_EQ(s.port_nr, 2121);
                        EXPECT_FALSE(s.security);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// set changes a default GlobalSettings. written is the exact value text expected, or nullopt when
// the key must disappear from the file.
struct WriteCase {
  const char* key;
  void (*set)(GlobalSettings&);
  std::optional<std::string> written;  // nothing: the key is deleted
};

// Each key is written in its own form. Booleans use YES/NO, ON/OFF, Yes/No or TRUE/FALSE depending
// on the key. PortNr 21, MaxNrUsers -1, SpeedLimit 0, an empty DirChangeMesFile and kAny delete
// their keys. Version is always written as 2.5.13.0.
TEST(GlobalKeysTest, WritesEachKeyInItsForm) {
  const WriteCase cases[] = {
      {"Version", [](GlobalSettings&) {}, "2.5.13.0"},
      {"ReloadSettings", [](GlobalSettings& s) { s.reload_settings = true; }, std::nullopt},
      {"AutoStart", [](GlobalSettings& s) { s.auto_start = true; }, "YES"},
      {"AutoStart", [](GlobalSettings& s) { s.auto_start = false; }, "NO"},
      {"Security", [](GlobalSettings& s) { s.security = false; }, "OFF"},
      {"Security", [](GlobalSettings& s) { s.security = true; }, "ON"},
      {"CheckAnonPass", [](GlobalSettings& s) { s.check_anon_pass = false; }, "NO"},
      {"EncryptPasswords", [](GlobalSettings& s) { s.encrypt_passwords = true; }, std::nullopt},
      {"EncryptPasswords", [](GlobalSettings& s) { s.encrypt_passwords = false; }, "NO"},
      {"LowerCaseFileDir", [](GlobalSettings& s) { s.lower_case_file_dir = true; }, "YES"},
      {"LowerCaseFileDir", [](GlobalSettings& s) { s.lower_case_file_dir = false; }, std::nullopt},
      {"SpeedLimit", [](GlobalSettings& s) { s.speed_limit = 0; }, std::nullopt},
      {"SpeedLimit", [](GlobalSettings& s) { s.speed_limit = 2048; }, "2048"},
      {"BlockFTPBounceAttack", [](GlobalSettings& s) { s.block_ftp_bounce_attack = true; }, "YES"},
      {"DirCacheEnable", [](GlobalSettings& s) { s.dir_cache_enable = false; }, "NO"},
      {"DirCacheSize", [](GlobalSettings& s) { s.dir_cache_size = 30; }, "30"},
      {"Window",
       [](GlobalSettings& s) {
         // A negative coordinate is written as "-2", with no blanks between the numbers.
         s.window = {1, -2, 3, 4};
       },
       "1,-2,3,4"},
      {"StartIconic", [](GlobalSettings& s) { s.start_iconic = true; }, "Yes"},
      {"ShowToolBar", [](GlobalSettings& s) { s.show_tool_bar = false; }, "No"},
      {"LogFont", [](GlobalSettings& s) { s.log_font = {-13, 700, 1, 0, 0, 0, "Courier New"}; },
       "-13,700,1,0,0,0,Courier New"},
      {"UserInfoWin", [](GlobalSettings& s) { s.user_info_win = std::nullopt; }, std::nullopt},
      {"UserInfoWin",
       [](GlobalSettings& s) {
         // An unset user_info_win deletes the key (previous case); a set one is written as four
         // numbers.
         s.user_info_win = WindowRect{5, 6, 7, 8};
       },
       "5,6,7,8"},
      {"PortNr", [](GlobalSettings& s) { s.port_nr = 21; }, std::nullopt},
      {"PortNr", [](GlobalSettings& s) { s.port_nr = 2121; }, "2121"},
      {"MaxNrUsers", [](GlobalSettings& s) { s.max_nr_users = -1; }, std::nullopt},
      {"MaxNrUsers", [](GlobalSettings& s) { s.max_nr_users = 0; }, "0"},
      {"ListenToIPHomesOnly", [](GlobalSettings& s) { s.listen_to_ip_homes_only = false; },
       std::nullopt},
      {"OpenFilesUploadMode",
       [](GlobalSettings& s) { s.open_files_upload_mode = UploadOpenMode::kAny; }, std::nullopt},
      {"OpenFilesUploadMode",
       [](GlobalSettings& s) { s.open_files_upload_mode = UploadOpenMode::kShared; }, "Shared"},
      {"DirListMask", [](GlobalSettings& s) { s.dir_list_mask = "rw-r--r--"; }, "rw-r--r--"},
      {"DirChangeMesFile", [](GlobalSettings& s) { s.dir_change_mes_file = ""; }, std::nullopt},
      {"LinkFile", [](GlobalSettings& s) { s.link_file = "links.txt"; }, "links.txt"},
      {"AntiHammer", [](GlobalSettings& s) { s.anti_hammer = false; }, "FALSE"},
      {"AntiHammer", [](GlobalSettings& s) { s.anti_hammer = true; }, "TRUE"},
      {"AntiHammerBlock", [](GlobalSettings& s) { s.anti_hammer_block = 600; }, "600"},
  };
  // One file path is rewritten from scratch for each case, so no case sees another's output.
  TempDir dir;
  std::string path = dir.File("write.ini");
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " -> " + c.written.value_or("(deleted)"));
    // The key comes before Other=kept, so the expected text also shows that a rewritten key keeps
    // its place and that other keys survive.
    WriteText(path, "[GLOBAL]\n" + std::string(c.key) + "=old\nOther=kept\n");
    IniFile file(path);
    GlobalSettings settings;
    c.set(settings);
    // True means the key is one the server writes. The write goes straight to the file, which is
    // read below without reopening it.
    ASSERT_TRUE(WriteGlobalKey(file, settings, c.key));
    std::string expected = "[GLOBAL]\n";
    // A deleted key leaves only the header and Other=kept.
    if (c.written) expected += std::string(c.key) + "=" + *c.written + "\n";
    EXPECT_EQ(ReadText(path), expected + "Other=kept\n");
  }
}

// Read-only keys and unknown keys make the write fail. A list that mixes in one such key fails as
// a whole, and nothing is written, not even PortNr.
TEST(GlobalKeysTest, RefusesKeysTheServerNeverWritesAndWritesNothingThen) {
  TempDir dir;
  std::string path = dir.File("refuse.ini");
  const std::string before = "[GLOBAL]\nPacketTimeOut=60\n";
  WriteText(path, before);
  IniFile file(path);
  GlobalSettings settings;
  for (std::string_view key : {"Invisible", "PacketTimeOut", "SocketKeepAlive", "NoSuchKey"})
    EXPECT_FALSE(WriteGlobalKey(file, settings, key)) << key;
  // PortNr alone would be written as 2121, since it differs from the default 21.
  const std::string_view mixed[] = {"PortNr", "Invisible"};
  settings.port_nr = 2121;
  EXPECT_FALSE(WriteGlobalKeys(file, settings, mixed));
  // The file bytes are exactly as before, after both the single writes and the mixed one.
  EXPECT_EQ(ReadText(path), before);
}

// Whatever the server writes, it reads back as the same setting.
TEST(GlobalKeysTest, WrittenSettingsReadBackUnchanged) {
  // Every writable field gets a value other than its default, so a key that is skipped or misread
  // shows up as a difference.
  GlobalSettings s;
  s.auto_start = true;
  s.security = false;
  s.check_anon_pass = true;
  s.encrypt_passwords = false;
  s.lower_case_file_dir = true;
  s.speed_limit = 4096;
  s.delete_partial_uploads = true;
  s.block_ftp_bounce_attack = true;
  s.block_anti_time_out = true;
  s.dir_cache_enable = false;
  s.dir_cache_size = 99;
  s.dir_cache_time = 30;
  s.window = {7, 8, 640, 480};
  s.start_iconic = true;
  s.start_maximized = true;
  s.show_tool_bar = false;
  s.show_bmp_menus = false;
  s.log_font = {-12, 400, 0, 1, 0, 0, "DejaVu Sans Mono"};
  s.user_info_win = WindowRect{1, 2, 3, 4};
  s.port_nr = 2121;
  s.max_nr_users = 12;
  s.listen_to_ip_homes_only = true;
  s.open_files_upload_mode = UploadOpenMode::kExclusive;
  s.dir_list_mask = "rwxr-x---";
  s.dir_change_mes_file = ".message";
  s.dir_change_mes_file2 = ".msg";
  s.link_file = "links";
  s.link_file2 = "links2";
  s.anti_hammer = true;
  s.anti_hammer_window = 10;
  s.anti_hammer_tries = 3;
  s.anti_hammer_block = 900;

  // Collects every row the server writes, which keeps the list in step with the table.
  std::vector<std::string_view> names;
  for (const GlobalKeyDef& def : GlobalKeyTable())
    if (def.written != WrittenForm::kNotWritten) names.push_back(def.name);
  TempDir dir;
  std::string path = dir.File("roundtrip.ini");
  IniFile file(path);
  ASSERT_TRUE(WriteGlobalKeys(file, s, names));

  GlobalSettings expected = s;
  expected.version = "2.5.13.0";
  EXPECT_EQ(LoadGlobalSettings(file), expected);
}

// An absurdly large anti-hammer number is taken as the largest there is,
// never as the default nor as a small number.
TEST(GlobalKeysTest, AntiHammerNumbersReadLikeTheFileExpects) {
  // A leading blank is skipped and text after the digits is ignored, so "12abc" gives 12. Values
  // below one, no digits and empty text give the default 30. 18446744073709551617 lies beyond the
  // 64-bit unsigned range and still reads as 2147483647, the largest int.
  struct {
    const char* text;
    int value;
  } cases[] = {
      {"45", 45},
      {" 45", 45},
      {"12abc", 12},
      {"1", 1},
      {"0", 30},
      {"-3", 30},
      {"abc", 30},
      {"", 30},
      {"99999999999", 2147483647},
      {"18446744073709551617", 2147483647},
  };
  // Each case is loaded on its own, so one bad text cannot hide another.
  for (const auto& c : cases)
    EXPECT_EQ(LoadGlobal(std::string("AntiHammerWindow=") + c.text + "\n").anti_hammer_window,
              c.value)
        << c.text;
}

// ReadGlobalKey reads one named key into the settings and returns false for an unknown name. When
// the key is gone, the field goes back to its built-in value.
TEST(GlobalKeysTest, ReadGlobalKeyResetsFieldWhenKeyIsGone) {
  TempDir dir;
  std::string path = dir.File("one.ini");
  WriteText(path, "[GLOBAL]\nReloadSettings=TRUE\n");
  IniFile file(path);
  GlobalSettings s;
  ASSERT_TRUE(ReadGlobalKey(file, "ReloadSettings", &s));
  EXPECT_TRUE(s.reload_settings);
  // ReloadSettings=true is written by deleting the key, as in the write cases above.
  ASSERT_TRUE(WriteGlobalKey(file, s, "ReloadSettings"));  // acted on: deleted
  // The lower-case name still finds the key's row, and since the key is now missing,
  // reload_settings goes back to false.
  ASSERT_TRUE(ReadGlobalKey(file, "reloadsettings", &s));
  EXPECT_FALSE(s.reload_settings);
  // An unknown name returns false.
  EXPECT_FALSE(ReadGlobalKey(file, "NoSuchKey", &s));
}

}  // namespace
}  // namespace tovrik
