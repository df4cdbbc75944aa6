// Mutter's screen cast service on the session bus: its names, and how the
// reader and its casts read what it answers.
#pragma once

#include <chrono>
#include <string>

#include "backends/dbus/Error.h"
#include "backends/dbus/Pointers.h"

namespace screencast::mutter {

inline constexpr const char* Service = "org.gnome.Mutter.ScreenCast";
inline constexpr const char* RootPath = "/org/gnome/Mutter/ScreenCast";
inline constexpr const char* RootInterface = "org.gnome.Mutter.ScreenCast";
inline constexpr const char* SessionInterface = "org.gnome.Mutter.ScreenCast.Session";
inline constexpr const char* StreamInterface = "org.gnome.Mutter.ScreenCast.Stream";

std::string Signature(sd_bus_message* message);
// Throws StreamError where the answer's body is not of the signature this
// reader knows.
void Expect(sd_bus_message* message, const char* signature, const char* what);
// The error in the user's words: a missing service named as such.
std::string Described(const dbus::Error& error);
// Any client may send a signal straight to the program; one counts only
// from the sender it belongs to.
bool From(sd_bus_message* signal, const std::string& sender);
std::string ReadPath(sd_bus_message* message);
// A time as the user reads it: "1 s", "2,5 s".
std::string Seconds(std::chrono::milliseconds time);

}  // namespace screencast::mutter
