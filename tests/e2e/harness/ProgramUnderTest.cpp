/*
 * Settles once which program the tests run and which figures they expect of it. The command comes
 * from the environment or the build, FromCommand tells a Wine command from a native one, and the
 * result is kept from the first call on, so later changes to the variable have no effect.
 * DisplayResolution relies on that result to choose where a resolution is set.
 */
#include "harness/ProgramUnderTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <sstream>

#include "harness/ChildProcess.h"
#include "harness/WinePrefix.h"

namespace e2e {
namespace {

// With "env WINEPREFIX=/tmp/p wine a.exe", first stops at 2, the prefix is /tmp/p and WineCommand
// builds the command from it and a.exe. A command of another form is kept whole, its env words
// included.
ProgramUnderTest FromCommand(std::vector<std::string> command) {
    ProgramUnderTest program;
    std::size_t first = 0;
    if (!command.empty() && command[0] == "env") {
        for (first = 1; first < command.size() && command[first].find('=') != std::string::npos; ++first) {
            if (command[first].starts_with("WINEPREFIX=")) {
                program.WinePrefix = command[first].substr(std::string("WINEPREFIX=").size());
            }
        }
    }
    // The size test guards both reads: an empty command fails it, and a lone "wine" counts as
    // native.
    program.UnderWine = first + 1 < command.size() && command[first] == "wine";
    if (program.UnderWine) {
        if (program.WinePrefix.empty()) {
            const char* home = std::getenv("HOME");
            program.WinePrefix = std::string(home != nullptr ? home : "") + "/.wine";
        }
        program.Command = WineCommand(program.WinePrefix, command[first + 1]);
    } else {
        program.Command = std::move(command);
    }
    if (program.UnderWine) {
        program.DiscPixels = 2748;
        program.ClientBelowCentre = 9;
        program.IconSizes = {16, 32};
        program.StartTimeout = std::chrono::seconds(60);
    } else {
        program.DiscPixels = 2815;
        program.IconSizes = {16, 24, 32, 48, 64};
    }
    return program;
}

void SetRegistryDpi(int dotsPerInch) {
    // With /f, reg overwrites the old value without asking.
    std::vector<std::string> command = {"wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels",
                                        "/t", "REG_DWORD", "/d", std::to_string(dotsPerInch), "/f"};
    RunCommand(command, WineEnvironment(TheProgramUnderTest().WinePrefix));
    // That server's desktop has no display; the program needs one of its own.
    StopWineServer(TheProgramUnderTest().WinePrefix);
}

}  // namespace

std::vector<std::string> NativeProgramCommand() {
    return {STREICHER_E2E_NATIVE_PROGRAM};
}

const ProgramUnderTest& TheProgramUnderTest() {
    static const ProgramUnderTest program = [] {
        const char* configured = std::getenv("STREICHER_E2E_PROGRAM");
        // A variable set to nothing counts as not set.
        if (configured == nullptr || *configured == '\0') {
            return FromCommand(NativeProgramCommand());
        }
        std::vector<std::string> words;
        std::istringstream text(configured);
        // Quotes mean nothing here: a path with a space in it becomes two words.
        for (std::string word; text >> word;) {
            words.push_back(word);
        }
        return FromCommand(std::move(words));
    }();
    return program;
}

std::vector<std::string> ProgramCommand() {
    return TheProgramUnderTest().Command;
}

std::set<long> ProgramUnderTest::IconSizesAt(int dotsPerInch) const {
    if (!UnderWine) {
        return IconSizes;
    }
    std::set<long> sizes;
    for (const long size : IconSizes) {
        // At 144 dpi, 16 becomes 24 and 32 becomes 48; the division rounds down.
        sizes.insert(size * dotsPerInch / 96);
    }
    return sizes;
}

DisplayResolution::DisplayResolution(std::vector<std::string>& resources, int dotsPerInch)
    : inRegistry_(TheProgramUnderTest().UnderWine) {
    if (inRegistry_) {
        SetRegistryDpi(dotsPerInch);
    } else {
        // This only adds to the list, so it must come before the display is set up from it.
        resources.push_back("Xft.dpi: " + std::to_string(dotsPerInch));
    }
}

DisplayResolution::~DisplayResolution() {
    if (!inRegistry_) {
        return;
    }
    // An exception leaving a destructor would end the whole test run. The failure is reported
    // instead, since the prefix outlives this object and the next start would find the wrong
    // resolution.
    try {
        SetRegistryDpi(96);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the Wine prefix keeps its changed resolution: " << error.what();
    }
}

}  // namespace e2e
