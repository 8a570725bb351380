#pragma once

namespace zorps {

// What the rules core asks of the link that plays a match with other machines (the online
// bridge), made once the creatures stand when the match is online. It steers the REMOTE teams by
// feeding intents and learns what happened from the match's events.
class MatchLink {
public:
    virtual ~MatchLink() = default;

    // The team this machine's player plays, -1 for a spectator or the dedicated server.
    virtual int local_team() const = 0;
};

}  // namespace zorps
