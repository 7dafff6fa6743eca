#include "site/ServedPage.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/html/HtmlDocument.h"
#include "site/PageDefinition.h"
#include "site/SessionLapse.h"

#include <string>

namespace site {

namespace {

// The login form: the one page with the form's password field.
bool isLoginForm(const HtmlNode& page) {
    const std::string password = "input[name='" + PageDefinition::shared().passwordSelectorName + "']";
    return page.selectFirst(password).has_value();
}

// The page asked when it has its container; otherwise the login form or another page.
ServedPage servedBy(const HtmlNode& page, const char* container) {
    if (page.selectFirst(container)) return ServedPage::asked;
    return isLoginForm(page) ? ServedPage::loginForm : ServedPage::other;
}

}  // namespace

ServedPage servedWithoutTitles(const HtmlNode& page) { return servedBy(page, ".media-list"); }

ServedPage servedLinksPage(const HtmlNode& page) { return servedBy(page, "#online"); }

void noteServedInstead(ServedPage served) {
    // After a sign-out the login form is what a visitor gets: nothing has lapsed.
    if (served == ServedPage::loginForm && UserDefaults::standard().boolean("logged")) reportSessionLapse();
}

}  // namespace site
