#include "platform/Forms.h"

#include "platform/Application.h"
#include "platform/Backend.h"

namespace platform {

TForm::TForm(const TFormDescription& description)
    : description_(description), native_(backend::CreateNativeWindow(description, *this)) {}

TForm::~TForm() = default;

void TForm::Created() {
    Application.Dispatch([this] { OnCreate(this); });
}

void TForm::Unload() {
    Application.Dispatch([this] { OnDestroy(this); });
}

void TForm::ButtonClicked() {
    // The button launches the disc, and a launch works on the desktop as it is now.
    Application.Dispatch([this] {
        backend::LookAtDesktop();
        OnButtonClick(button_);
    });
}

void TForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    Application.Dispatch([&] { OnMouseDown(this, button, shift, x, y); });
}

}  // namespace platform
