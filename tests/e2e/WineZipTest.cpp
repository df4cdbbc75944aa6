// The zip for Windows users, unpacked as they unpack it: it holds the program,
// its licence and a readme in a folder of its own, and the program runs from
// there under Wine on an Xvfb of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WinePackages.h"
#include "harness/Harness.h"

using namespace e2e;

TEST(WineZip, HoldsTheProgramItsLicenceAndAReadmeAndRunsWhereUnpacked) {
    const TemporaryFolder unpacked("streicher-unpacked");
    RunCommand({"python3", "-m", "zipfile", "-e", OnlyFileIn(STREICHER_WINE_DIST, ".zip"), unpacked.Path().string()}, {});
    EXPECT_EQ(FilesUnder(unpacked.Path().string()),
              (std::set<std::string>{"Streicher", "Streicher/LICENSE.txt", "Streicher/README.txt", "Streicher/streicher.exe"}));
    const std::string folder = (unpacked.Path() / "Streicher").string();
    EXPECT_EQ(FileContents(folder + "/streicher.exe"), FileContents(STREICHER_WINE_EXE));
    EXPECT_NE(FileContents(folder + "/LICENSE.txt").find("MIT License\r\n"), std::string::npos);
    EXPECT_NE(FileContents(folder + "/README.txt").find("Streicher " STREICHER_VERSION "\r\n"), std::string::npos);

    ExpectToRunLaunchAndStop(STREICHER_WINE_PREFIX, folder + "/streicher.exe");
}
