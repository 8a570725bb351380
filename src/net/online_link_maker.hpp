#pragma once

namespace zorps {

// Makes every online match's link to the other machines an OnlineMatchBridge: called once at
// start-up, before any match starts.
void register_online_link();

}  // namespace zorps
