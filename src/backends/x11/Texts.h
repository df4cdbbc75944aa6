// The X11 backend's words for the user, beside the launch's boxes: why the
// connection does not open or the disc stops, each followed by the server's
// or the system's own words.
#pragma once

#include <string>

namespace x11::texts {

// The connection; the display's name comes quoted.
inline std::string NoAnswer(const std::string& display, unsigned seconds) {
    return "Der X-Server auf " + display + " antwortet nicht binnen " + std::to_string(seconds) + " Sekunden";
}
inline std::string CannotOpen(const std::string& display) {
    return "Die Anzeige " + display + " lässt sich nicht öffnen";
}
inline constexpr const char* DisplayUnset = " (DISPLAY ist nicht gesetzt)";
inline constexpr const char* AuthorizationRefused = ": Der X-Server verweigert die Anmeldung: ";
inline constexpr const char* NoSuchScreen = ": Der X-Server hat keinen solchen Bildschirm";
inline std::string ConnectionLost(const std::string& display) {
    return "Die Verbindung zum X-Server auf " + display + " ist abgerissen";
}

// The window.
inline constexpr const char* CannotWatchSignals = "Die Signale zum Beenden lassen sich nicht abfangen: ";
inline std::string NoIcon(const std::string& name) { return "Es gibt kein Symbol namens \"" + name + "\""; }

// The modes.
inline constexpr const char* CannotDraw = "X: Die Scheibe lässt sich nicht auf den Bildschirm zeichnen: ";
inline constexpr const char* CannotRead = "X: Der Bildschirm unter der Scheibe lässt sich nicht lesen: ";

}  // namespace x11::texts
