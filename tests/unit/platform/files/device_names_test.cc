#include "platform/files/device_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "temp_drive.h"

namespace tovrik::platform {
namespace {

TEST(DeviceNamesTest, ComponentTable) {
  struct Case {
    const char* component;
    const char* device;  // nullptr: not a device
  };
  const Case cases[] = {
      {"COM1", "COM1"},       {"com1.txt", "COM1"}, {"LPT2:", "LPT2"},
      {"lpt2:.x", "LPT2"},    {"com9", "COM9"},     {"COM0", "COM0"},
      {"con", "CON"},         {"Con.log", "CON"},   {"AUX", "AUX"},
      {"prn.", "PRN"},        {"clock$", "CLOCK$"}, {"STDOUT", "STDOUT"},
      {"stderr.x", "STDERR"}, {"StdIn", "STDIN"},   {"TrueName:", "TRUENAME"},
      {"COM10", nullptr},     {"CONSOLE", nullptr}, {"COM", nullptr},
      {"COMX", nullptr},      {"LPT1x", nullptr},   {"COM1:x", nullptr},
      {"NUL", nullptr},       {"aux_", nullptr},    {"xCOM1", nullptr},
      {"", nullptr},          {"printer", nullptr}, {"com1 ", nullptr},
  };
  for (const Case& c : cases) {
    std::string device;
    EXPECT_EQ(IsDeviceName(c.component, &device), c.device != nullptr) << c.component;
    if (c.device) {
      EXPECT_EQ(device, c.device) << c.component;
    }
  }
}

TEST(DeviceNamesTest, HostNodesTable) {
  struct Case {
    const char* device;
    const char* host;
  };
  const Case cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"com2:", "/dev/ttyS1"},
      {"COM9", "/dev/ttyS8"},
      {"AUX", "/dev/ttyS0"},
      {"aux:", "/dev/ttyS0"},
      {"LPT1", "/dev/lp0"},
      {"lpt4:", "/dev/lp3"},
      {"PRN", "/dev/lp0"},
      {"COM0", ""},
      {"LPT0", ""},
      {"CON", ""},
      {"CLOCK$", ""},
      {"NUL", ""},
      {"COM10", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceHostPath(c.device), c.host) << c.device;
  EXPECT_EQ(DeviceHostPath("COM3", "/tmp/devs"), "/tmp/devs/ttyS2");
}

class DeviceOpenTest : public TempDrive {};

TEST_F(DeviceOpenTest, OpensOnlyExistingCharacterDevices) {
  // A real character device (the null device's numbers) standing in for a
  // printer port.
  if (::mknod(Host("lp0").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot create device nodes here";
  }
  MakeFile("ttyS1", "a regular file is no device");
  File f;
  ASSERT_EQ(OpenDevice("PRN:", kAccessWrite, &f, root_), FileStatus::kOk);
  EXPECT_EQ(f.Write("page", 4), FileStatus::kOk);
  ASSERT_EQ(OpenDevice("lpt1", kAccessRead | kAccessWrite, &f, root_), FileStatus::kOk);
  // Devices are not in the share table: a second open succeeds.
  File g;
  EXPECT_EQ(OpenDevice("LPT1:", kAccessWrite, &g, root_), FileStatus::kOk);
  EXPECT_EQ(OpenDevice("COM2", kAccessWrite, &g, root_), FileStatus::kNotFound);
  EXPECT_EQ(OpenDevice("COM1", kAccessWrite, &g, root_), FileStatus::kNotFound);
  EXPECT_EQ(OpenDevice("CON", kAccessWrite, &g, root_), FileStatus::kNotFound);
  EXPECT_EQ(ShareTable::Process().OpenCount(), 0u);
}

}  // namespace
}  // namespace tovrik::platform
