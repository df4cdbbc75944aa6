#include "harness/ProgramUnderTest.h"

#include <cstdlib>
#include <sstream>

namespace e2e {

std::vector<std::string> NativeProgramCommand() {
    return {STREICHER_E2E_NATIVE_PROGRAM};
}

std::vector<std::string> ProgramCommand() {
    const char* configured = std::getenv("STREICHER_E2E_PROGRAM");
    if (configured == nullptr || *configured == '\0') {
        return NativeProgramCommand();
    }
    std::vector<std::string> words;
    std::istringstream text(configured);
    for (std::string word; text >> word;) {
        words.push_back(word);
    }
    return words;
}

}  // namespace e2e
