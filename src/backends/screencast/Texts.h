// The screen cast's words for the user: why Mutter's cast or PipeWire's
// stream gives no picture, each with Mutter's, PipeWire's or the system's
// own words where there are some, and the steps with Mutter's service that
// a failure names before sd-bus's words for it.
#pragma once

#include <cstdint>
#include <string>

namespace screencast::texts {

// Mutter's service on the session bus.
inline std::string NotAsExpected(const std::string& what, const std::string& came, const std::string& known) {
    // The brackets keep an empty signature visible: where Expect wants "u" and the body is empty,
    // the text ends in "() statt (u)".
    return what + " kommt als (" + came + ") statt (" + known + ")";
}
// Described uses this for the two bus errors that mean nobody provides the service's name.
inline std::string MissingOnBus(const std::string& service) { return service + " fehlt auf dem Sitzungsbus"; }
inline std::string BusTornOff(const std::string& why) { return "Die Verbindung zum Sitzungsbus ist abgerissen: " + why; }
inline constexpr const char* MutterGone = "GNOME (Mutter) ist nicht mehr da, und mit ihm seine Bildschirmübertragung";
inline std::string NoCast(const std::string& why) { return "GNOME (Mutter) überträgt den Bildschirm nicht: " + why; }
inline std::string NoCastAt(const std::string& member, const std::string& why) {
    return "GNOME (Mutter) überträgt den Bildschirm nicht (" + member + "): " + why;
}
inline std::string CastUnfit(const std::string& why) {
    return "Mutters Bildschirmübertragung passt nicht zu diesem Programm: " + why;
}
inline constexpr const char* VersionFromNoOne = "Version kommt von keinem Teilnehmer des Sitzungsbusses";
inline std::string VersionTooOld(std::int32_t version, std::int32_t oldest) {
    // Both numbers are given, so the user sees how far the version falls short: 1 against 2 gives
    // "Version 1, das Programm braucht mindestens 2".
    return "Version " + std::to_string(version) + ", das Programm braucht mindestens " + std::to_string(oldest);
}
inline constexpr const char* CastEnded = "GNOME (Mutter) hat die Bildschirmübertragung beendet";
inline std::string NoStreamNamed(const std::string& patience) {
    // patience comes ready worded with its unit, in the manner of the "5 s" that Seconds makes of
    // 5000 ms.
    return "Mutters Bildschirmübertragung beginnt nicht: binnen " + patience + " nennt Mutter keinen PipeWire-Strom";
}
inline std::string StreamNamedAs(const std::string& signature) {
    // The u is D-Bus's unsigned 32-bit integer, the type in which PipeWireStream takes its node.
    // It is fixed in the text, so a change of the expected signature has to be made here too.
    return "Mutters Bildschirmübertragung nennt ihren Strom als (" + signature + ") statt (u)";
}
inline std::string NoFrameWithin(const std::string& patience) {
    return "Mutters Bildschirmübertragung sendet binnen " + patience + " kein Bild";
}

// PipeWire and its stream.
inline std::string NoSetUp(const std::string& why) { return "PipeWire lässt sich nicht einrichten: " + why; }
// Connect throws this when it gets no core, whether through a given descriptor or from the
// session's PipeWire.
inline std::string NoConnection(const std::string& why) { return "Keine Verbindung zu PipeWire: " + why; }
inline std::string NoVideoStream(const std::string& why) { return "PipeWire gibt keinen Videostrom: " + why; }
inline std::string NotConnected(const std::string& why) {
    return "PipeWire verbindet nicht mit der Bildschirmübertragung: " + why;
}
inline std::string StoppedListening(const std::string& why) { return "PipeWire hört nicht mehr zu: " + why; }
// The reason is the message PipeWire sent with the error, or the errno text where it sent none.
inline std::string ConnectionEnded(const std::string& why) { return "PipeWire hat die Verbindung beendet: " + why; }
// The reason is "?" where PipeWire gives no words with its error state.
inline std::string StreamBroke(const std::string& why) { return "Die Bildschirmübertragung bricht ab: " + why; }
inline constexpr const char* StreamOver = "Die Bildschirmübertragung ist zu Ende";
// Told for a buffer whose memory is neither a MemFd nor a MemPtr; the stream fails at the first
// such buffer.
inline constexpr const char* NotInSharedMemory = "Die Bildschirmübertragung sendet ihre Bilder nicht im gemeinsamen Speicher";

// The stream's format.
inline constexpr const char* NoReadableFormat = "Die Bildschirmübertragung nennt kein lesbares Bildformat";
inline constexpr const char* Compressed = "Die Bildschirmübertragung sendet kein unkomprimiertes Video";
inline std::string WrongFormat(const std::string& format) {
    // The two layouts are spelled out here and again in OffersOnly, so both texts must change
    // together with the layouts the program reads.
    return "Die Bildschirmübertragung sendet Bilder im Format " + format + " statt BGRx oder BGRA";
}
inline constexpr const char* OnlyGraphicsMemory = "Die Bildschirmübertragung sendet Bilder nur im Grafikspeicher";
inline std::string WrongSize(std::uint32_t width, std::uint32_t height) {
    return "Die Bildschirmübertragung sendet Bilder der Größe " + std::to_string(width) + " × " +
           std::to_string(height);
}
// Starts with a space because NodeFormats puts it straight behind a format's name.
inline constexpr const char* InGraphicsMemory = " (im Grafikspeicher)";
inline std::string OffersOnly(const std::string& names) {
    // names is the list that Judge joins with commas, each format once and those in graphics
    // memory marked as such.
    return "Die Bildschirmübertragung bietet ihre Bilder nur als " + names + " an, das Programm nimmt BGRx oder BGRA";
}

// The steps.
inline constexpr const char* ReadingPath = "Das Lesen eines Objektpfads";
// Like ReadingPath, which ReadPath hands to dbus::Check, these are phrases without a verb, so they
// cannot stand alone as a message.
inline constexpr const char* AskingForVersion = "Die Frage nach Version";
inline constexpr const char* ReadingVersion = "Das Lesen von Version";
inline constexpr const char* AskingForSession = "Die Bitte um eine Sitzung";
inline constexpr const char* AskingForArea = "Die Bitte um den Bereich";

}  // namespace screencast::texts
