// The D-Bus client's words for the user: the steps with the session bus
// that a failure names before sd-bus's own words for it.
#pragma once

namespace dbus::texts {

inline constexpr const char* Connecting = "Das Verbinden mit dem Sitzungsbus";
inline constexpr const char* NoGreeting = "Der Sitzungsbus hat das Programm nicht rechtzeitig begrüßt";
inline constexpr const char* MakingCall = "Das Zusammenstellen eines Methodenaufrufs";
inline constexpr const char* SendingCall = "Das Senden eines Methodenaufrufs";
inline constexpr const char* ListeningForSignal = "Das Horchen auf ein Signal";
inline constexpr const char* ConnectionEnded = "Die Verbindung zum Sitzungsbus ist zu Ende";

}  // namespace dbus::texts
