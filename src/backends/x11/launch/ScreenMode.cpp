#include "backends/x11/launch/ScreenMode.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backends/x11/launch/Readers.h"

namespace x11 {
namespace {

bool Offers(const ScreenFacts& facts, std::string_view global) {
    return std::find(facts.WaylandGlobals.begin(), facts.WaylandGlobals.end(), global) != facts.WaylandGlobals.end();
}

// What a shower needs of the Wayland compositor.
constexpr std::array<std::string_view, 3> LayerSurfaceNeeds{"wl_compositor", "wl_shm", "zwlr_layer_shell_v1"};

std::span<const std::string_view> NeedsOf(ShowerKind shower) {
    if (shower == ShowerKind::LayerSurface) {
        return LayerSurfaceNeeds;
    }
    return {};
}

// Whether the desktop has what the row needs, but for its root and its service.
bool Fits(const ReaderRow& row, const ScreenFacts& facts) {
    return std::all_of(row.Facts.begin(), row.Facts.end(), [&](bool ScreenFacts::* fact) { return facts.*fact; }) &&
           std::all_of(row.Globals.begin(), row.Globals.end(), [&](std::string_view g) { return Offers(facts, g); }) &&
           std::none_of(row.NotWith.begin(), row.NotWith.end(), [&](std::string_view g) { return Offers(facts, g); });
}

void Append(std::string& list, std::string_view separator, std::string_view item) {
    if (!item.empty()) {
        list += (list.empty() ? "" : std::string(separator)) + std::string(item);
    }
}

// The globals of needs that the compositor does not offer, in their order.
std::string Missing(std::span<const std::string_view> needs, const ScreenFacts& facts) {
    std::string missing;
    for (const std::string_view need : needs) {
        if (!Offers(facts, need)) {
            Append(missing, ", ", need);
        }
    }
    return missing;
}

ScreenMode Lacking(const std::string& compositor, const std::string& bus) {
    return {.CannotShow = std::string(CannotShowText) + " Diesem Compositor fehlt: " + compositor + bus + "."};
}

// Where no reader beneath a hidden root could be had: what their showers
// need and the compositor lacks, then, as alternatives, the globals of the
// readers that name theirs, from the last row up: the most widely offered
// protocol first.
std::string NoneHad(const ScreenFacts& facts) {
    std::string missing;
    std::vector<ShowerKind> named;
    std::string alternatives;
    for (const ReaderRow& row : Readers()) {
        if (!row.RootHidden) {
            continue;
        }
        if (std::find(named.begin(), named.end(), row.Shows) == named.end()) {
            named.push_back(row.Shows);
            Append(missing, ", ", Missing(NeedsOf(row.Shows), facts));
        }
        if (row.LacksGlobals) {
            alternatives = std::string(row.LacksGlobals) + (alternatives.empty() ? "" : " oder " + alternatives);
        }
    }
    Append(missing, ", ", alternatives);
    return missing;
}

}  // namespace

const char* const CannotShowText =
    "Dieser Desktop lässt kein Programm über andere Fenster zeichnen: Unter Wayland erscheint "
    "nichts, was ein Programm auf den Bildschirm von Xwayland selbst zeichnet. Die Scheibe erscheint "
    "in einer X11-Sitzung, unter einem Wayland-Compositor, der Layer-Shell und eine Aufnahme des "
    "Bildschirms anbietet, etwa sway oder COSMIC, unter GNOME und, wenn Streicher installiert ist, "
    "unter KDE Plasma.";

ScreenMode ChooseScreenMode(const ScreenFacts& facts, const AskService& ask) {
    if (facts.RootHidden && !facts.WaylandReached) {
        return {.CannotShow = CannotShowText};
    }
    // What the session bus lacks, of the services asked for.
    std::string bus;
    for (const ReaderRow& row : Readers()) {
        if (row.RootHidden != facts.RootHidden) {
            continue;
        }
        if (Fits(row, facts)) {
            const dbus::ServiceLook look = row.Asks ? ask(row) : dbus::ServiceLook{.Offered = true};
            if (look.Offered) {
                const std::string missing = Missing(NeedsOf(row.Shows), facts);
                if (!missing.empty()) {
                    return Lacking(missing, bus);
                }
                return {row.Shows, row.Reads, {}};
            }
            if (row.Refused && !look.OwnerAnswered.empty()) {
                return {.CannotShow = row.Refused(look.OwnerAnswered)};
            }
            if (row.LacksService) {
                bus += std::string("; ") + row.LacksService;
            }
        }
        if (!row.Desktop.empty() && Offers(facts, row.Desktop)) {
            return {.CannotShow = std::string(CannotShowText) + " " + row.DesktopLacks};
        }
    }
    if (!facts.RootHidden) {
        // Nothing composites the screen, or the server cannot shape an
        // overlay, which would then cover it: the root is all there is.
        return {ShowerKind::RootXor, std::nullopt, {}};
    }
    return Lacking(NoneHad(facts), bus);
}

}  // namespace x11
