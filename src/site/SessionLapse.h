#pragma once

// A session the site no longer honours. Title pages come then as to a visitor, with nothing
// seen: the stored marks stay and the user is told once, until the next sign-in.
namespace site {

// Posted on the default notification centre (no object) the first time a lapse is found
// since start-up or since the last sign-in; the application delegate tells the user and
// brings up the login screen.
inline constexpr const char* kSessionLapsedNotification = "SessionLapsed";

// A session check found the site's home page served to a visitor.
void reportSessionLapse();
// A sign-in succeeded: the next lapse is reported again.
void sessionRestored();

}  // namespace site
