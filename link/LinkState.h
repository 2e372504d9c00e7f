#pragma once
// How far the link to the unit has come, as the status bar tells the pilot. The receive thread
// moves it forward byte by byte and back when the stream breaks; the order matters, since a state
// further down means more of the link works.

namespace gyvar {

enum class LinkState {
    NoAdapter,   // no link port open: the cable has not been found (yet)
    NoDevice,    // the port is open, but the unit sends nothing usable
    Connecting,  // bytes come, but no complete record yet
    Connected,   // the unit's records arrive whole
};

inline constexpr int kLinkStateCount = 4;

} // namespace gyvar
