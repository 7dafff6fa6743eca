#pragma once

// Ends the user's session on this device: the site's cookies (other hosts' stay), the user
// defaults "user" and "savedCookies", "logged" set to false, the site's form token, the
// user's lists in memory (and which of them were read since the sign-in), and the account's
// list and seen marks and its stored user lists in the database, so the next account does not
// see them and its lists are asked of the site.
void signOut();
