#include "foundation/DataHome.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

using vexel::applicationDataFolder;
using vexel::testing::ScopedEnvironment;

TEST(DataHomeTest, FollowsXdgDataHomeOnlyWhenItIsAbsolute) {
    ScopedEnvironment home("HOME", "/home/someone");
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", "/data/here");
        EXPECT_EQ(applicationDataFolder(), "/data/here/com.vexel.app");
    }
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(applicationDataFolder(), "/home/someone/.local/share/com.vexel.app");
    }
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", "");
        EXPECT_EQ(applicationDataFolder(), "/home/someone/.local/share/com.vexel.app");
    }
}

// The guard's socket name and the private folders in a shared cache folder
// take it: it must tell data folders apart by the path's very bytes.
TEST(DataHomeTest, TheInstanceKeyIsTheStartOfTheSha256OfThePathsBytes) {
    EXPECT_EQ(vexel::instanceKey("abc"), "ba7816bf8f01cfea");
    EXPECT_EQ(vexel::instanceKey(""), "e3b0c44298fc1c14");
    EXPECT_NE(vexel::instanceKey("/a/com.vexel.app/instance"),
              vexel::instanceKey("/a/com.vexel.app/instance/"));
    ScopedEnvironment xdg("XDG_DATA_HOME", "/data/here");
    EXPECT_EQ(vexel::instanceFolder(), "/data/here/com.vexel.app/instance");
}
