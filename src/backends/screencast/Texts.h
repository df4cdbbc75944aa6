// The screen cast's words for the user: the steps with Mutter's service that
// a failure names before sd-bus's own words for it.
#pragma once

namespace screencast::texts {

inline constexpr const char* ReadingPath = "Das Lesen eines Objektpfads";
inline constexpr const char* AskingForVersion = "Die Frage nach Version";
inline constexpr const char* ReadingVersion = "Das Lesen von Version";
inline constexpr const char* AskingForSession = "Die Bitte um eine Sitzung";
inline constexpr const char* AskingForArea = "Die Bitte um den Bereich";

}  // namespace screencast::texts
