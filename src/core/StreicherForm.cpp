/*
 * Defines the constant data TStreicher is loaded from: the window with its button and timer, and
 * the member functions that answer their events. Renaming a handler or changing its signature has
 * to be matched here.
 */
#include "core/StreicherForm.h"

using namespace platform;
using namespace std::chrono_literals;

// The designated initializers must follow the declaration order of the members. The timer starts
// disabled and runs once SauronClick enables it; 50 ms make about twenty ticks a second.
const TFormResource<TStreicher> TSTREICHER = {
    .Window =
        {
            .Name = "Streicher",
            .Caption = "Streicher",
            .ClientWidth = 168,
            .ClientHeight = 76,
            .Left = 325,
            .Top = 281,
            .Position = TPosition::poScreenCenter,
            .BorderStyle = TFormBorderStyle::bsSingle,
            .BorderIcons = {.SystemMenu = true},
            .Color = clGreen,
            .Cursor = TCursor::crHandPoint,
            .Font = {.Name = "System", .Height = -13, .Charset = TFontCharset::DEFAULT_CHARSET,
                     .Color = clWindowText},
            .Icon = "streicher",
            .PixelsPerInch = 96,
            .Button = {.Name = "Sauron", .Left = 48, .Top = 24, .Width = 60, .Height = 20,
                       .Caption = "Sauron"},
            .Timer = {.Name = "Uhr", .Enabled = false, .Interval = 50ms},
        },
    .Events =
        {
            .OnCreate = &TStreicher::FormCreate,
            .OnDestroy = &TStreicher::FormDestroy,
            .OnMouseDown = &TStreicher::FormMouseDown,
            .ButtonOnClick = &TStreicher::SauronClick,
            .TimerOnTimer = &TStreicher::UhrTimer,
        },
};
