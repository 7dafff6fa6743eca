#include "screens/SignOut.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/cookies/CookieStorage.h"
#include "site/Account.h"

void signOut() {
    // Every cookie of the site's domain and the hosts below it, whatever its path or flags, in
    // memory and in the cookie file.
    net::CookieStorage::shared().deleteSiteCookies();
    UserDefaults::standard().remove("savedCookies");
    // Everything else of the account (who it is, its lists, marks, continue position, form
    // token) is the account's to forget; answers of its session store nothing from here on.
    site::Account::shared().signOut();
}
