#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/Forms.h"

namespace platform {

// The application object: it starts the backend, owns the main window, runs
// the message loop, and reports every exception that leaves an event handler.
class TApplication {
public:
    // Connects to the windowing system. Throws when it cannot be reached.
    void Initialize();

    // Creates the main window and keeps it until Run has finished; reference
    // names it meanwhile.
    template <class Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        mainForm_ = std::move(form);
        forgetMainForm_ = [&reference] { reference = nullptr; };
    }

    // Shows the main window and dispatches events until it is closed; then
    // destroys it and sets its reference to null.
    void Run();

    // The executable's name: the caption of the error message boxes.
    std::string Title() const;

    // Shows the exception's message in the error box, cut short after
    // MostShownCharacters with an ellipsis: a message of another program's
    // words can be of any length.
    void ShowException(const std::exception& error) noexcept;
    static constexpr std::size_t MostShownCharacters = 1000;

    // Runs one event handler; what it throws is shown, not passed on.
    template <class Handler>
    void Dispatch(Handler&& handler) noexcept {
        try {
            std::forward<Handler>(handler)();
        } catch (const std::exception& error) {
            ShowException(error);
        }
    }

private:
    std::unique_ptr<TForm> mainForm_;
    std::function<void()> forgetMainForm_;
};

extern TApplication Application;

}  // namespace platform
