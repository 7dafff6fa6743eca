/*
 * Asks the notice service whether the installed version has a notice, uses noticeToShow to decide
 * whether to show it, and queues the alert on the main queue. The only state is a stored marker
 * made of the version and the code. Each answer of the alert stores it, and noticeToShow hides a
 * show-once notice whose marker matches it.
 */
#include "screens/ServerNotice.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/json/JsonText.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/http/HttpSession.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/app/Application.h"
#include "screens/NotificationAddress.h"

namespace {

void storeMarker(const std::string& marker) { UserDefaults::standard().set(kNoticeMarkerKey, marker); }

}  // namespace

std::string noticeMarker(const std::string& version, const std::string& code) { return version + "|" + code; }

std::optional<ServerNotice> noticeToShow(const Json& answer, const std::string& version,
                                         const std::string& storedMarker) {
    // Anything but a boolean true under "show" means no notice, and no other field is read.
    if (answer["show"].boolean() != true) return std::nullopt;
    ServerNotice notice;
    notice.message = answer["message"].stringValue();
    notice.url = answer["url"].stringValue();
    notice.showOnce = answer["show_once"].boolValue(false);
    notice.code = answer["code"].stringValue();
    // Version "1.2" with code "34" gives "1.2|34". A show-once notice whose marker equals the
    // stored one stays hidden, while a notice without show_once shows at every check.
    if (notice.showOnce && storedMarker == noticeMarker(version, notice.code)) return std::nullopt;
    return notice;
}

void checkServerNotice() {
    const auto version = ui::Bundle::main().infoValue("CFBundleShortVersionString");
    if (!version) return;
    console::debug(*version);
    auto request = net::HttpRequest::get(settings::noticeUrl.value() + "/check-version/trevanto/" + *version);
    request.deadline = net::kApiDeadline;
    net::HttpSession::cookieless().request(request, [version = *version](const net::HttpResponse& response) {
        if (response.status != 200) return;
        const auto json = response.json();
        if (!json) return;
        console::debug(jsonConsoleText(json->raw()));
        // With no stored marker, the comparison uses an empty text, which no marker matches
        // because each marker holds "|".
        const auto notice = noticeToShow(*json, version, UserDefaults::standard().string(kNoticeMarkerKey).value_or(""));
        if (!notice) return;
        dispatch::main().async([notice = *notice, version] { showServerNotice(notice, version); });
    });
}

void showServerNotice(const ServerNotice& notice, const std::string& version) {
    ui::AlertViewAppearance appearance;
    appearance.showCloseButton = false;
    auto alert = ui::AlertView::make(appearance);
    const std::string marker = noticeMarker(version, notice.code);
    const auto url = webAddress(notice.url);
    // When the notice has no usable web address, OK only stores the marker. Otherwise the address
    // opens on the main queue, and the marker is stored once the open finishes, whatever its
    // result.
    alert->addButton("OK", [marker, url] {
        if (!url) {
            storeMarker(marker);
            return;
        }
        dispatch::main().async([marker, url = *url] {
            ui::Application::shared().open(url, [marker](bool) { storeMarker(marker); });
        });
    });
    alert->addButton("Cancelar", [marker] { storeMarker(marker); });
    alert->setPreferredButton("OK");
    alert->setCancelButton("Cancelar");
    alert->showNotice("IMPORTANTE", notice.message);
}
