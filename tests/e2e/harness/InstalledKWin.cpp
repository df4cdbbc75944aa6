/*
 * Finds out which KWin is installed by running it once and parsing its answer, and derives from
 * that whether screenshots can be had. The version text is kept for the life of the process; the
 * number, the major version and the screenshot verdict are computed from it on each call.
 */
#include "harness/InstalledKWin.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>

namespace e2e {
namespace {

struct PipeClose {
    void operator()(std::FILE* pipe) const { pclose(pipe); }
};

std::string AskKWin() {
    // kwin_wayland tells its version without a display or a session bus;
    // given one, it connects first, and a bus that never answers would hold
    // it up.
    const std::unique_ptr<std::FILE, PipeClose> told(
        popen("env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY timeout 20 kwin_wayland --version "
              "</dev/null 2>/dev/null",
              "r"));
    // popen gave no stream; the empty text then counts as no KWin further on.
    if (!told) {
        return {};
    }
    std::string text;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, told.get()) != nullptr) {
        text += chunk;
    }
    std::smatch found;
    // The first five characters, "kwin ", are cut off, so "kwin 6.3.6" leaves "6.3.6".
    return std::regex_search(text, found, std::regex(R"(kwin (\d+)\.(\d+)\.(\d+))")) ? found[0].str().substr(5)
                                                                                   : std::string();
}

bool RenderNode() {
    const std::filesystem::path dri = "/dev/dri";
    std::error_code error;
    // With the error code passed in, a missing or unreadable folder gives an empty loop instead of
    // an exception, and so no render node.
    for (const auto& entry : std::filesystem::directory_iterator(dri, error)) {
        if (entry.path().filename().string().starts_with("renderD")) {
            return true;
        }
    }
    return false;
}

}  // namespace

const std::string& InstalledKWinVersion() {
    static const std::string version = AskKWin();
    return version;
}

int InstalledKWinNumber() {
    const std::string& version = InstalledKWinVersion();
    std::smatch parts;
    if (!std::regex_match(version, parts, std::regex(R"((\d+)\.(\d+)\.(\d+))"))) {
        return 0;
    }
    // Two decimal digits each for minor and patch keep versions in order while both stay below
    // 100: 5.27.11 gives 52711, less than 60306 for 6.3.6.
    return std::stoi(parts[1]) * 10000 + std::stoi(parts[2]) * 100 + std::stoi(parts[3]);
}

int InstalledKWinMajor() {
    return InstalledKWinNumber() / 10000;
}

std::string WhyKWinGivesNoShots() {
    // Without KWin the major version is 0, so the answer is empty then too.
    if (InstalledKWinMajor() >= 6 && !RenderNode()) {
        return "KWin " + InstalledKWinVersion() +
               " renders with QPainter here, with no GPU render node, and gives out no screenshots then: what it "
               "shows cannot be judged";
    }
    return {};
}

}  // namespace e2e
