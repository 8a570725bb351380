#pragma once

namespace zorps {

class MatchCompanion;
class MatchController;

// The companion of a match of its mode (a local match, training, campaign, ladder,
// asynchronous), made under the match; nothing for a match started outside them.
MatchCompanion* make_mode_companion(MatchController& mc);

}  // namespace zorps
