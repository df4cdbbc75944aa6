#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>


namespace e2e {

// The program the scenarios run, and all in which one program differs from
// another: the native build, or a Windows build under Wine.
struct ProgramUnderTest {
    std::vector<std::string> Command;
    bool UnderWine = false;
    // The Wine prefix the Windows program runs in.
    std::string WinePrefix;
    // The pixels an unclipped disc inverts: the X server's arcs and GDI's
    // ellipses round the same disc a little differently.
    int DiscPixels = 0;
    // How far the client's centre lies below the window's centre with no window
    // manager: Wine draws a frame itself, with its caption above the client.
    int ClientBelowCentre = 0;
    // The sizes of the icon the window offers the desktop at 96 dpi; Wine's
    // grow with the display's resolution.
    std::set<long> IconSizes;
    std::set<long> IconSizesAt(int dotsPerInch) const;
    // Wine sets up its desktop before the program starts.
    std::chrono::milliseconds StartTimeout{10000};
};

// STREICHER_E2E_PROGRAM when set, split at spaces, else the native build
// this suite was built with. "[env WINEPREFIX=<prefix>] wine <exe>" is the
// Windows program <exe> in that Wine prefix (else Wine's default one).
const ProgramUnderTest& TheProgramUnderTest();
std::vector<std::string> ProgramCommand();
// The native build, for checks that only make sense for it (valgrind).
std::vector<std::string> NativeProgramCommand();

// The display's resolution for the next start of the program under test: the
// Xft.dpi resource of the native program's display, or the setting in Wine's
// registry, put back to 96 when this ends.
class DisplayResolution {
public:
    DisplayResolution(std::vector<std::string>& resources, int dotsPerInch);
    ~DisplayResolution();
    DisplayResolution(const DisplayResolution&) = delete;
    DisplayResolution& operator=(const DisplayResolution&) = delete;

private:
    bool inRegistry_ = false;
};

}  // namespace e2e
