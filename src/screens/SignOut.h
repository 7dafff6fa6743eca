#pragma once

// Ends the user's session on this device: the site's cookies (other hosts' stay) and the user
// default "savedCookies", then everything of the account (site::Account::signOut: "user",
// "logged" set to false, the form token, the lists in memory and stored, the lists read, the
// list and seen marks, the continue position), so the next account sees none of it and its
// lists are asked of the site. Answers to requests of the ended session store nothing.
void signOut();
