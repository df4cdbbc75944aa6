/*
 * Reads what a test needs from disk and from Wine's registry file, and drives one Windows program
 * through a session. The registry lookup works on the text of user.reg, loaded by the same helper
 * that reads any other file, and needs no running Wine. Unreadable files and ambiguous folders end
 * in exceptions, while a missing registry key is an ordinary empty result. The session run reports
 * through gtest expectations and stops the prefix's Wine server on either way out.
 */
#include "WinePackages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness/Harness.h"

namespace e2e {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string OnlyFileIn(const std::string& folder, const std::string& ending) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The size check comes first because the subtraction is unsigned and would wrap for a name
        // shorter than the ending.
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            found.push_back(entry.path().string());
        }
    }
    if (found.size() != 1) {
        throw std::runtime_error(std::to_string(found.size()) + " files ending in " + ending + " in " + folder);
    }
    return found.front();
}

std::set<std::string> FilesUnder(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files.insert(fs::relative(entry.path(), root).string());
    }
    return files;
}

std::string FileContents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream contents;
    // An empty file gives an empty string; inserting nothing only sets the fail bit on contents,
    // which str() ignores.
    contents << file.rdbuf();
    return contents.str();
}

namespace {

// Wine writes the registry's strings with backslashes and quotes escaped.
std::string Unescaped(const std::string& text) {
    std::string plain;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // A backslash that ends the text has nothing to escape and is kept.
        if (text[index] == '\\' && index + 1 < text.size()) {
            ++index;
        }
        plain += text[index];
    }
    return plain;
}

std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char character : text) {
        if (character == '\\') {
            escaped += '\\';
        }
        escaped += character;
    }
    return escaped;
}

}  // namespace

std::optional<std::map<std::string, std::string>> UserRegistryKey(const std::string& prefix, const std::string& key) {
    std::istringstream lines(FileContents(prefix + "/user.reg"));
    // The closing bracket keeps a key from matching its subkeys; text after it on the line is
    // ignored.
    const std::string header = "[" + Escaped(key) + "]";
    std::string line;
    while (std::getline(lines, line) && line.compare(0, header.size(), header) != 0) {
    }
    // Only a failed read means the key is absent; a key without values gives an empty map.
    if (!lines) {
        return std::nullopt;
    }
    std::map<std::string, std::string> values;
    while (std::getline(lines, line) && !line.empty() && line.front() != '[') {
        // "Name"="text" or "Name"=dword:00000001; the time stamp and class lines start with #.
        const auto equals = line.find("\"=");
        if (line.front() != '"' || equals == std::string::npos) {
            continue;
        }
        // In "Name"="text" equals is 5, so the value starts at 7 and the name is the 4 characters
        // from 1. A dword keeps its text, dword:00000001.
        std::string value = line.substr(equals + 2);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = Unescaped(value.substr(1, value.size() - 2));
        }
        values[Unescaped(line.substr(1, equals - 1))] = value;
    }
    return values;
}

void ExpectToRunLaunchAndStop(const std::string& prefix, const std::string& program) {
    try {
        SessionOptions options;
        options.Program = WineCommand(prefix, program);
        // Wine sets up its desktop first, which takes a while.
        options.StartTimeout = 60s;
        // Declared inside the try block, so the session is destroyed before the server is stopped,
        // whether the run ends normally or throws.
        StreicherSession session(options);
        EXPECT_EQ(session.Client().Width(), 168);
        EXPECT_EQ(session.Client().Height(), 76);
        const Image first = session.LaunchMovingDisc();
        EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), first), LaunchArea(session.Primary())));
        session.PressClient();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not restore the screen";
        const ExitStatus status = session.Close();
        EXPECT_TRUE(ExitedWith(0, status));
    } catch (...) {
        StopWineServer(prefix);
        throw;
    }
    StopWineServer(prefix);
}

}  // namespace e2e
