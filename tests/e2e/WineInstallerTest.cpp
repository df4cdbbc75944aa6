// The installer for Windows users, in a Wine prefix of its own, as a user
// without administrator rights runs it: a silent install puts the program,
// a Start-menu shortcut and an uninstall entry in place, the installed
// program runs, and a silent uninstall leaves the prefix as it was before.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "WinePackages.h"
#include "harness/Harness.h"

using namespace e2e;

namespace {

namespace fs = std::filesystem;

const std::string Prefix = STREICHER_WINE_INSTALLER_PREFIX;
const std::string UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Streicher";

// The prefix's files, but for the temporary ones of the installer and of
// the uninstaller, which runs from a copy there to remove itself.
std::set<std::string> PrefixFiles() {
    std::set<std::string> files;
    for (const auto& file : FilesUnder(Prefix + "/drive_c")) {
        if (file.find("/Temp/") == std::string::npos) {
            files.insert(file);
        }
    }
    return files;
}

// The prefix's one user, as Wine names the folder of its profile.
std::string UserName() {
    std::vector<std::string> users;
    for (const auto& entry : fs::directory_iterator(Prefix + "/drive_c/users")) {
        if (entry.path().filename() != "Public") {
            users.push_back(entry.path().filename().string());
        }
    }
    if (users.size() != 1) {
        throw std::runtime_error("the prefix has " + std::to_string(users.size()) + " user profiles");
    }
    return users.front();
}

// Runs a Windows program in the prefix with its argument and waits until
// everything it started has ended, in one command: a command's helpers end
// with it, and the uninstaller goes on in a copy of itself.
void RunAndWait(const std::string& program, const std::string& argument) {
    std::vector<std::string> command = {"sh", "-c", "\"$@\" && wineserver --wait", "sh"};
    for (auto& word : WineCommand(Prefix, program)) {
        command.push_back(std::move(word));
    }
    command.push_back(argument);
    RunCommand(command, WineEnvironment(Prefix));
}

}  // namespace

TEST(WineInstaller, InstallsForTheUserRunsAndUninstallsWithoutATrace) {
    WaitForWine(Prefix);
    const std::set<std::string> before = PrefixFiles();
    ASSERT_FALSE(UserRegistryKey(Prefix, UninstallKey)) << "the prefix was not fresh";

    RunAndWait(OnlyFileIn(STREICHER_WINE_DIST, "-setup.exe"), "/S");
    const std::string user = UserName();
    const std::string profile = Prefix + "/drive_c/users/" + user;
    const std::string folder = profile + "/AppData/Local/Programs/Streicher";
    EXPECT_EQ(FilesUnder(folder),
              (std::set<std::string>{"LICENSE.txt", "README.txt", "streicher.exe", "uninstall.exe"}));
    EXPECT_EQ(FileContents(folder + "/streicher.exe"), FileContents(STREICHER_WINE_EXE));
    const std::string shortcut = profile + "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Streicher.lnk";
    EXPECT_TRUE(fs::is_regular_file(shortcut)) << "no Start-menu shortcut";
    // The shortcut names the program by its Windows path.
    const std::string windowsFolder = "C:\\users\\" + user + "\\AppData\\Local\\Programs\\Streicher";
    EXPECT_NE(FileContents(shortcut).find("streicher.exe"), std::string::npos);

    const auto entry = UserRegistryKey(Prefix, UninstallKey);
    ASSERT_TRUE(entry) << "no uninstall entry";
    const std::map<std::string, std::string> expected = {
        {"DisplayName", "Streicher"},
        {"DisplayVersion", STREICHER_VERSION},
        {"Publisher", "The Streicher developers"},
        {"DisplayIcon", windowsFolder + "\\streicher.exe,0"},
        {"InstallLocation", windowsFolder},
        {"UninstallString", "\"" + windowsFolder + "\\uninstall.exe\""},
        {"QuietUninstallString", "\"" + windowsFolder + "\\uninstall.exe\" /S"},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(entry->count(name) ? entry->at(name) : "(none)", value) << name;
    }

    ExpectToRunLaunchAndStop(Prefix, folder + "/streicher.exe");

    RunAndWait(folder + "/uninstall.exe", "/S");
    EXPECT_FALSE(UserRegistryKey(Prefix, UninstallKey)) << "the uninstall entry is left";
    std::set<std::string> left;
    for (const auto& file : PrefixFiles()) {
        if (!before.contains(file)) {
            left.insert(file);
        }
    }
    EXPECT_TRUE(left.empty()) << "left behind: " << testing::PrintToString(left);
}
