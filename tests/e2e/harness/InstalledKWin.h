// The KWin installed on this machine, for the tests to know what it can show.
#pragma once

#include <string>

namespace e2e {

// "6.3.6", as kwin_wayland --version tells it; empty where no KWin is installed.
const std::string& InstalledKWinVersion();
// 5 for KWin 5.27, 6 for Plasma 6's; 0 where no KWin is installed.
int InstalledKWinMajor();
// The version as a number, 60306 for 6.3.6, to compare by.
int InstalledKWinNumber();

// Why KWin gives out no screenshots here, for a test that judges by them to
// skip; empty where it gives them. KWin 6 renders with OpenGL only on a GPU
// render node and falls back to QPainter without one, and then has no
// screenshot effect (6.3: no ScreenShot2 on the bus) or cancels every capture
// (6.7). KWin 5.27 renders on llvmpipe.
std::string WhyKWinGivesNoShots();

}  // namespace e2e
