#pragma once

namespace zorps {

// Makes every match of a mode with a companion (training, campaign, ladder, asynchronous) field
// it: called once at start-up, before any match starts.
void register_match_companions();

}  // namespace zorps
