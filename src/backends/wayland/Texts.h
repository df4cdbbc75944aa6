// The Wayland backend's words for the user: what the box and the line on
// stderr say when a compositor will not show or read the screen.
#pragma once

#include <cstdint>
#include <string>

namespace wayland::texts {

// The connection to the compositor.
inline constexpr const char* NoCompositor = "Wayland: Kein Compositor antwortet";
// This text and the four after it carry no "Wayland: " in front, unlike NoCompositor, and end
// without a full stop.
inline constexpr const char* ConnectionFailed = "Die Verbindung zum Compositor ist gescheitert";
inline constexpr const char* NoAnswer = "Der Compositor antwortet nicht";
inline constexpr const char* WaitingFailed = "Das Warten auf den Compositor ist gescheitert";
inline constexpr const char* SendingFailed = "Das Senden an den Compositor ist gescheitert";
inline constexpr const char* ConnectionLost = "Die Verbindung zum Compositor ist abgebrochen";

// Shared memory for the buffers.
inline constexpr const char* NoMemoryOfThisSize = "Für einen Bildschirm dieser Größe gibt es keinen gemeinsamen Speicher";
// Here there is no memory at all; with NoMapping there is some, but it cannot be mapped into the
// program.
inline constexpr const char* NoMemory = "Es gibt keinen gemeinsamen Speicher";
inline constexpr const char* NoMapping = "Der gemeinsame Speicher lässt sich nicht einblenden";

// The overlay.
inline constexpr const char* NoLayerShell = "Wayland: Der Compositor bietet kein zwlr_layer_shell_v1 an";
// The overlay is called "Scheibe" in this text and the next two, so another word for it has to go
// into all three.
inline constexpr const char* OverlayNotPlaced = "Wayland: Der Compositor hat die Scheibe nicht platziert";
inline constexpr const char* NoOverlayBuffer = "Wayland: Für das Bild der Scheibe gibt es keinen Puffer";
inline constexpr const char* OverlayTakenAway = "Wayland: Der Compositor hat die Scheibe entfernt";

// The screen beneath.
inline constexpr const char* NoScreenCopy = "Wayland: Der Compositor bietet kein zwlr_screencopy_manager_v1 an";
// The compiler joins the two literals into one, and the space that ends the first keeps "mit"
// apart from the name after it. The text names both protocols together and does not tell which of
// them is absent.
inline constexpr const char* NoImageCopy =
    "Wayland: Der Compositor bietet kein ext_image_copy_capture_manager_v1 mit "
    "ext_output_image_capture_source_manager_v1 an";
inline constexpr const char* FramesNotDescribed = "Wayland: Der Compositor beschreibt die Bilder des Bildschirms nicht";
inline constexpr const char* NoFrameBuffer = "Wayland: Für die Bilder des Bildschirms gibt es keinen Puffer";

// This text and the next two are whole sentences with their own full stop and no "Wayland: ", so
// they do not take a continuation as the others do.
inline constexpr const char* CaptureStopped = "Der Compositor hat die Aufnahme des Bildschirms beendet.";
inline constexpr const char* CaptureFailed = "Der Compositor konnte den Bildschirm nicht aufnehmen.";
inline constexpr const char* NoFrame = "Der Compositor liefert kein Bild des Bildschirms.";

// Where none of the formats the compositor offers is one the reader reads;
// both lists come named.
inline std::string NoFormat(const std::string& offered, const std::string& read) {
    // The parentheses make the ending follow either beginning; without them it would join the
    // second one alone, as + binds tighter than the conditional. Offered "RGB565" and read
    // "XRGB8888" give "... nur als RGB565 an; Streicher liest sie als XRGB8888." An empty offered
    // list gives the sentence that there is no format in shared memory at all.
    return (offered.empty() ? std::string("Der Compositor bietet die Bilder des Bildschirms in keinem Format im "
                                          "gemeinsamen Speicher an")
                            : "Der Compositor bietet die Bilder des Bildschirms nur als " + offered + " an") +
           "; Streicher liest sie als " + read + ".";
}

// Where every copy of the last seconds failed, or none came.
inline std::string NoCopyFor(long long seconds, bool eachFailed) {
    // eachFailed tells copies that came back as failures from copies that never came: 5 and false
    // end in "seit 5 Sekunden keine Kopie des Bildschirms: keine kommt an."
    return "Wayland: Der Compositor liefert seit " + std::to_string(seconds) +
           " Sekunden keine Kopie des Bildschirms: " + (eachFailed ? "jede schlägt fehl." : "keine kommt an.");
}

// Left and top keep their sign: a monitor at -1920 and 0 is given as "bei -1920,0".
inline std::string OutputMissing(const std::string& monitor, int left, int top) {
    return "Wayland: Kein Ausgang des Compositors zeigt den Monitor " + monitor + " bei " + std::to_string(left) +
           "," + std::to_string(top);
}

inline std::string FramesOnlyAs(std::uint32_t width, std::uint32_t height) {
    return "Wayland: Der Compositor bietet die Bilder des Bildschirms nur als " + std::to_string(width) + "x" +
           std::to_string(height) + " an";
}

// The format appears as its plain number, not by the name ShmFormatName would give: XRGB8888,
// which is 1 in wl_shm, reads "im Format 1".
inline std::string PixelsOnlyAs(std::uint32_t width, std::uint32_t height, std::uint32_t format) {
    return "Wayland: Der Compositor bietet die Pixel des Bildschirms nur als " + std::to_string(width) + "x" +
           std::to_string(height) + " im Format " + std::to_string(format) + " an";
}

}  // namespace wayland::texts
