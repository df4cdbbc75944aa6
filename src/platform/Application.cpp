#include "platform/Application.h"

#include "platform/Backend.h"

namespace platform {

TApplication Application;

void TApplication::Initialize() {
    backend::InitializeApplication();
}

void TApplication::Run() {
    NativeWindow& window = mainForm_->Native();
    window.Show();
    window.RunMessageLoop();
    mainForm_.reset();
    forgetMainForm_();
}

std::string TApplication::Title() const {
    return backend::ApplicationTitle();
}

void TApplication::ShowException(const std::exception& error) noexcept {
    backend::ShowErrorBox(Title(), error.what());
}

}  // namespace platform
