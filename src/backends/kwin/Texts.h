// KWin's reader's words for the user: the steps with KWin's service that a
// failure names before sd-bus's own words for it.
#pragma once

namespace kwin::texts {

inline constexpr const char* AskingForVersion = "Die Frage nach KWins Version";
inline constexpr const char* ReadingVersion = "Das Lesen von KWins Version";
inline constexpr const char* AskingForPicture = "Die Bitte an KWin um ein Bild";
inline constexpr const char* ReadingReply = "Das Lesen von KWins Antwort";

}  // namespace kwin::texts
