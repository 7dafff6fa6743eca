#pragma once

#include "site/Account.h"

// A session the site no longer honours. Title pages come then as to a visitor, with nothing
// seen, and every other page as the login form: the stored marks stay and the user is told
// once, until the next sign-in.
namespace site {

// Posted on the default notification centre (no object) the first time a lapse is found
// since start-up or since the last sign-in; the application delegate tells the user and
// brings up the login screen.
inline constexpr const char* kSessionLapsedNotification = "SessionLapsed";

// A session check or a page asked in the account's session `asked` (site::Account::session()
// as the request left) found the site's login form. It is a lapse of the session signed in now
// only while `asked` is still the current session: the answer of a session that has ended,
// however late it lands, says nothing of the new one. Main thread.
void reportSessionLapse(SessionNumber asked);
// A sign-in succeeded: the next lapse is reported again.
void sessionRestored();

}  // namespace site
