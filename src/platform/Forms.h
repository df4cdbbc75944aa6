#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "platform/Events.h"
#include "platform/Timer.h"
#include "platform/Types.h"

namespace platform {

// The form's types know the values the program's form takes, and no others:
// a backend builds exactly these, and a value added here is a -Wswitch error in
// every backend until each one builds it.
enum class TPosition { poScreenCenter };
enum class TFormBorderStyle { bsSingle };
enum class TCursor { crDefault, crHandPoint };
enum class TFontCharset { DEFAULT_CHARSET };

struct TBorderIcons {
    bool SystemMenu = true;
};

struct TFontDescription {
    std::string_view Name;
    int Height = 0;  // negative: character height in pixels, as the platform writes it
    TFontCharset Charset = TFontCharset::DEFAULT_CHARSET;
    TColor Color = clWindowText;
};

struct TButtonDescription {
    std::string_view Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;  // client pixels at PixelsPerInch
    std::string_view Caption;
};

struct TTimerDescription {
    std::string_view Name;
    bool Enabled = true;
    std::chrono::milliseconds Interval{1000};
};

// Everything a backend needs to build the window: its look, its one push
// button and its one timer. Sizes are for PixelsPerInch; backends scale them to
// the display.
//
// Recorded as designed but read by nothing: Left and Top (the window is
// centred, as Position says) and the Names of the button and the timer.
struct TFormDescription {
    std::string_view Name;
    std::string_view Caption;
    int ClientWidth = 0, ClientHeight = 0;
    int Left = 0, Top = 0;
    TPosition Position = TPosition::poScreenCenter;
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSingle;
    TBorderIcons BorderIcons;
    TColor Color;
    TCursor Cursor = TCursor::crDefault;
    TFontDescription Font;
    std::string_view Icon;  // name of the icon resource
    int PixelsPerInch = 96;
    TButtonDescription Button;
    TTimerDescription Timer;
};

// Which handler of Form answers which event.
template <class Form>
struct TFormEvents {
    void (Form::*OnCreate)(TObject* sender);
    void (Form::*OnDestroy)(TObject* sender);
    void (Form::*OnMouseDown)(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void (Form::*ButtonOnClick)(TObject* sender);
    void (Form::*TimerOnTimer)(TObject* sender);
};

// A stored form: the window's description and its event table.
template <class Form>
struct TFormResource {
    TFormDescription Window;
    TFormEvents<Form> Events;
};

class NativeWindow;

// Where a backend's window delivers what the user does to it.
class FormEventSink {
public:
    virtual void ButtonClicked() = 0;
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;

protected:
    ~FormEventSink() = default;
};

// The push button as a component: the sender of its clicks.
class TButton : public TObject {};

// A window built from a description. Events from the backend arrive as calls
// on the slots; an exception that leaves a slot is reported by the
// application object and goes no further.
class TForm : public TObject, private FormEventSink {
public:
    explicit TForm(const TFormDescription& description);
    ~TForm() override;

    NativeWindow& Native() { return *native_; }

protected:
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TMouseEvent OnMouseDown;
    TNotifyEvent OnButtonClick;

    // Binds the event table and, as the stored form asks for, runs OnCreate.
    template <class Form>
    void Load(Form& self, const TFormEvents<Form>& events, TButton& button, TTimer& timer);

    // Runs OnDestroy with its exception reported. The derived form calls it
    // first thing in its destructor, while its fields are still alive.
    void Unload();

private:
    void Created();

    void ButtonClicked() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

    const TFormDescription& description_;
    std::unique_ptr<NativeWindow> native_;
    TButton* button_ = nullptr;
};

template <class Form>
void TForm::Load(Form& self, const TFormEvents<Form>& events, TButton& button, TTimer& timer) {
    OnCreate = {self, events.OnCreate};
    OnDestroy = {self, events.OnDestroy};
    OnMouseDown = {self, events.OnMouseDown};
    OnButtonClick = {self, events.ButtonOnClick};
    button_ = &button;
    timer.OnTimer = {self, events.TimerOnTimer};
    timer.Interval = description_.Timer.Interval;
    Created();
    timer.SetEnabled(description_.Timer.Enabled);
}

}  // namespace platform
