#pragma once

#include "site/Account.h"

#include <memory>
#include <string>

class Media;

namespace site {

// Whether the stored seen marks of `series` can be shown as the account's: its page was read
// for this account (seenMarksRead below), or one of its episodes is stored seen (every mark
// goes with the account that set it, so a stored seen mark is this account's, read or made).
// Otherwise an episode stored unseen is not known to be unseen: it was never read for this
// account. `series` belongs to the calling thread's handle.
bool seenMarksKnown(const std::shared_ptr<Media>& series);

// Whether the seen marks of the series `titleId` were read from its page for this account (user
// default "seenMarksRead"): only then does a mark stored unseen mean not seen. Main thread.
bool seenMarksRead(const std::string& titleId);
// The series' page of the session `session` was read and its marks stored (nothing when that
// session has ended). Main thread.
void noteSeenMarksRead(const std::string& titleId, SessionNumber session);
// Forgets every series' record, with the account's other data.
void forgetSeenMarksRead();

}  // namespace site
