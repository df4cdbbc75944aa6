/*
 * Carries the program from connecting to the backend through the message loop to the main window's
 * destruction, and shows errors in a box. CreateForm must come before Run, which uses mainForm_
 * unchecked.
 */
#include "platform/Application.h"

#include <string_view>

#include "platform/Backend.h"

namespace platform {
namespace {

// The message's first `most` characters (UTF-8's, not its bytes) and an
// ellipsis, where it has more.
std::string CutShort(std::string_view message, std::size_t most) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < message.size(); ++at) {
        // Continuation bytes (10xxxxxx) are not counted, so the cut never splits a character:
        // "aéb" with most 2 is cut at byte 3, before "b".
        const bool starts = (static_cast<unsigned char>(message[at]) & 0xC0u) != 0x80u;
        if (starts && ++characters > most) {
            return std::string(message.substr(0, at)) + "\u2026";
        }
    }
    return std::string(message);
}

}  // namespace

TApplication Application;

void TApplication::Initialize() {
    backend::InitializeApplication();
}

void TApplication::Run() {
    NativeWindow& window = mainForm_->Native();
    window.Show();
    window.RunMessageLoop();
    // Destroyed first, so the form's reference still names it while its destructor runs.
    mainForm_.reset();
    forgetMainForm_();
}

std::string TApplication::Title() const {
    return backend::ApplicationTitle();
}

void TApplication::ShowException(const std::exception& error) noexcept {
    backend::ShowErrorBox(Title(), CutShort(error.what(), MostShownCharacters));
}

}  // namespace platform
