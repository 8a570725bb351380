#pragma once

namespace zorps {

class MatchCompanion;
class MatchController;

// The companion of a match of a mode that has one (training, campaign, ladder, asynchronous),
// made under the match; nothing for the other modes.
MatchCompanion* make_mode_companion(MatchController& mc);

}  // namespace zorps
