// KWin's reader's words for the user: why KWin gives no picture, each with
// KWin's or the system's own words where there are some, and the steps with
// KWin's service that a failure names before sd-bus's words for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kwin::texts {

// What a user does about KWin's refusal: KWin 5.27 to 6.7 hands screenshots
// only to a program whose executable an installed desktop entry names, with
// the interface among its X-KDE-DBUS-Restricted-Interfaces, once KDE's
// service cache has read the entry.
inline constexpr const char* Refused =
    "KWin gibt das Bild unter der Scheibe nur Programmen heraus, die KDE an ihrem Desktop-Eintrag kennt: "
    "Installieren Sie Streicher (als Paket oder mit „cmake --install“), lassen Sie KDE den Eintrag lesen "
    "(neu anmelden oder „kbuildsycoca5“, unter Plasma 6 „kbuildsycoca6“, aufrufen) und starten Sie das "
    "installierte Programm.";

// What a user reads where KWin is there and gives out no screenshots: KWin 6
// without OpenGL has no screenshot effect (6.3: no ScreenShot2 on the bus) or
// cancels every capture (6.7), as does a KWin whose effect is turned off.
inline constexpr const char* NoScreenShots =
    "KWin gibt auf diesem Desktop keine Bildschirmfotos heraus, und nur mit ihnen zeigt Streicher die Scheibe "
    "unter KDE Plasma: KWin stellt den Bildschirm in Software dar (ohne OpenGL), oder sein Effekt für "
    "Bildschirmfotos ist abgeschaltet.";

// The words that follow either, KWin's own.
inline std::string KWinSays(const std::string& words) { return " KWin: " + words + "."; }

inline std::string BusLost(const std::string& why) {
    return "Die Verbindung zum Sitzungsbus ist abgebrochen (" + why + ").";
}
inline std::string NotOffered(const std::string& interface, const std::string& why) {
    return "KWin bietet " + interface + " nicht an (" + why + ").";
}
inline std::string NoVersion(const std::string& interface, const std::string& why) {
    return "KWin nennt keine Version von " + interface + " (" + why + ").";
}
inline std::string NoPipe(const std::string& why) { return "Für das Bild von KWin gibt es keine Leitung (" + why + ")."; }
inline std::string CannotAsk(const std::string& why) { return "KWin lässt sich nicht um ein Bild bitten (" + why + ")."; }
inline std::string TooLate(const std::string& patience) {
    return "KWin hat das Bild nicht binnen " + patience + " geliefert.";
}
inline std::string NoPicture(const std::string& why) {
    return "KWin gibt kein Bild des Bildschirms heraus (" + why + ").";
}
inline std::string Unreadable(const std::string& why) { return "KWin beschreibt das Bild unlesbar (" + why + ")."; }
inline std::string PipeUnreadable(const std::string& why) {
    return "Das Bild von KWin ließ sich nicht lesen (" + why + ").";
}

// What is wrong with the picture KWin describes or sends.
inline std::string UnknownFormat(std::uint32_t format) {
    return "KWin liefert das Bild in einem unbekannten Format (" + std::to_string(format) + ").";
}
inline std::string Contradictory(std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    return "KWin beschreibt das Bild widersprüchlich (" + std::to_string(width) + " × " + std::to_string(height) +
           " Pixel, " + std::to_string(stride) + " Bytes je Zeile).";
}
inline std::string WrongLength(std::size_t bytes, std::size_t expected) {
    return "KWin liefert " + std::to_string(bytes) + " statt " + std::to_string(expected) + " Bytes für das Bild.";
}
inline std::string TooLarge(std::uint32_t width, std::uint32_t height, std::size_t mostWidth, std::size_t mostHeight) {
    return "KWin liefert ein Bild von " + std::to_string(width) + " × " + std::to_string(height) +
           " Pixeln, wo höchstens " + std::to_string(mostWidth) + " × " + std::to_string(mostHeight) +
           " zu erwarten sind.";
}
inline std::string RowsTooLong(std::uint32_t stride, std::size_t mostStride) {
    return "KWin liefert ein Bild mit " + std::to_string(stride) + " Bytes je Zeile, wo höchstens " +
           std::to_string(mostStride) + " zu erwarten sind.";
}
inline std::string MoreBytes(std::size_t mostBytes, std::size_t mostWidth, std::size_t mostHeight) {
    return "KWin liefert mehr als " + std::to_string(mostBytes) + " Bytes für ein Bild von höchstens " +
           std::to_string(mostWidth) + " × " + std::to_string(mostHeight) + " Pixeln.";
}

// The steps.
inline constexpr const char* AskingForVersion = "Die Frage nach KWins Version";
inline constexpr const char* ReadingVersion = "Das Lesen von KWins Version";
inline constexpr const char* AskingForPicture = "Die Bitte an KWin um ein Bild";
inline constexpr const char* ReadingReply = "Das Lesen von KWins Antwort";

}  // namespace kwin::texts
