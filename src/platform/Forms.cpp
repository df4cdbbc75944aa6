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
    Application.Dispatch([this] { OnButtonClick(button_); });
}

void TForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    Application.Dispatch([&] { OnMouseDown(this, button, shift, x, y); });
}

}  // namespace platform
