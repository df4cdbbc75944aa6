/*
 * Turns a prefix path into the environment Wine runs with, and uses it to wait for or stop the
 * prefix's wineserver. One list of settings feeds both routes: child options for commands run from
 * here, and arguments for a command line that carries its own environment.
 */
#include "harness/WinePrefix.h"

namespace e2e {
namespace {

std::vector<std::string> Settings(const std::string& prefix) {
    return {"WINEPREFIX=" + prefix, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"};
}

}  // namespace

ChildOptions WineEnvironment(const std::string& prefix) {
    return {.Set = Settings(prefix), .Unset = {}};
}

std::vector<std::string> WineCommand(const std::string& prefix, const std::string& program) {
    // Going through env puts the settings into the command itself, ahead of the program they apply
    // to.
    std::vector<std::string> command = {"env"};
    for (auto& setting : Settings(prefix)) {
        command.push_back(std::move(setting));
    }
    command.push_back("wine");
    command.push_back(program);
    return command;
}

void WaitForWine(const std::string& prefix) {
    RunCommand({"wineserver", "--wait"}, WineEnvironment(prefix));
}

void StopWineServer(const std::string& prefix) {
    // "--kill" fails when the server has already gone; waiting confirms it.
    RunCommand({"sh", "-c", "wineserver --kill; wineserver --wait"}, WineEnvironment(prefix));
}

}  // namespace e2e
