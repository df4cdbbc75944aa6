#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/Timer.h"
#include "platform/Types.h"

namespace platform {

enum class TPosition { poDesigned, poScreenCenter };
enum class TFormBorderStyle { bsSingle, bsSizeable };
enum class TCursor { crDefault, crHandPoint };
enum class TFontCharset { DEFAULT_CHARSET };

struct TBorderIcons {
    bool SystemMenu = true;
    bool Minimize = true;
    bool Maximize = true;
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
    int TabOrder = 0;
};

struct TTimerDescription {
    std::string_view Name;
    bool Enabled = true;
    std::chrono::milliseconds Interval{1000};
};

// Everything a backend needs to build the window: its look, its one push
// button and its one timer. Sizes are for PixelsPerInch; backends scale them to
// the display.
struct TFormDescription {
    std::string_view Name;
    std::string_view Caption;
    int ClientWidth = 0, ClientHeight = 0;
    int Left = 0, Top = 0;
    TPosition Position = TPosition::poDesigned;
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    TBorderIcons BorderIcons;
    TColor Color;
    TCursor Cursor = TCursor::crDefault;
    TFontDescription Font;
    std::string_view Icon;  // name of the icon resource
    int PixelsPerInch = 96;
    int TextHeight = 0;
    bool OldCreateOrder = true;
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

class TButton : public TObject {
public:
    explicit TButton(const TButtonDescription& description) : Description(description) {}
    const TButtonDescription& Description;
};

// A window built from a description. Events from the backend arrive as calls
// on the slots; an exception that leaves a slot is reported by the
// application object and goes no further.
class TForm : public TObject, private FormEventSink {
public:
    explicit TForm(const TFormDescription& description);
    ~TForm() override;

    const TFormDescription& Description() const { return description_; }
    NativeWindow& Native() { return *native_; }

protected:
    std::function<void(TObject*)> OnCreate;
    std::function<void(TObject*)> OnDestroy;
    std::function<void(TObject*, TMouseButton, TShiftState, int, int)> OnMouseDown;
    std::function<void()> OnButtonClick;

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
};

template <class Form>
void TForm::Load(Form& self, const TFormEvents<Form>& events, TButton& button, TTimer& timer) {
    OnCreate = [&self, handler = events.OnCreate](TObject* sender) { (self.*handler)(sender); };
    OnDestroy = [&self, handler = events.OnDestroy](TObject* sender) { (self.*handler)(sender); };
    OnMouseDown = [&self, handler = events.OnMouseDown](TObject* sender, TMouseButton mouseButton,
                                                       TShiftState shift, int x, int y) {
        (self.*handler)(sender, mouseButton, shift, x, y);
    };
    OnButtonClick = [&self, &button, handler = events.ButtonOnClick] { (self.*handler)(&button); };
    timer.OnTimer = [&self, handler = events.TimerOnTimer](TObject* sender) { (self.*handler)(sender); };
    timer.Interval = description_.Timer.Interval;
    Created();
    timer.SetEnabled(description_.Timer.Enabled);
}

}  // namespace platform
