// The links screen: its table of links, the row selection that plays a link, and its scene.

#include "playback/Enlaces.h"

#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/core/Theme.h"
#include "playback/EnlacesCell.h"
#include "site/StoreChanges.h"
#include "support/EmptyListNote.h"
#include "support/HexColor.h"
#include "support/LoadingOverlay.h"

#include <filesystem>
#include <system_error>

// A missing key gives 0 here, so a screen opened without a chosen season or episode holds zeros.
Enlaces::Enlaces()
    : capituloEscogido(UserDefaults::standard().integer("capituloEscogido")),
      temporadaEscogida(UserDefaults::standard().integer("temporadaEscogida")) {}

// Builds the view in code: a root sized to the main screen holding one table that fills it and
// resizes with it. Every row is read through enlaceCount and enlaceAt each time the table asks.
void Enlaces::loadView() {
    auto root = std::make_unique<ui::View>(ui::mainScreenBounds());
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    auto tableView = std::make_unique<ui::TableView>(root->bounds());
    tableView->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
    tableView->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    tableView->setRowHeight(EnlacesCell::rowHeight);
    tableView->registerClass<EnlacesCell>(EnlacesCell::reuseIdentifier);
    tableView->setAccessibilityLabel("Enlaces");
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    // The root owns the table, and `table` is a QPointer to it, so it turns null if the table is
    // destroyed; every use below checks it first.
    table = root->addSubview(std::move(tableView));
    setView(std::move(root));
}

void Enlaces::viewDidLoad() {
    MediaManager::viewDidLoad();
    // The bar is restyled only when the screen sits inside a navigation controller; shown any
    // other way, nothing is changed.
    if (ui::NavigationController* navigation = navigationController()) {
        ui::NavigationBar& bar = navigation->navigationBar();
        bar.setBackgroundImageNone();
        bar.setShadowImageNone();
        bar.setTranslucent(false);
        bar.setBarTintColor(colorFromHexString("#1F2124"));
    }
    setTitle("ENLACES DISPONIBLES");
    QPointer<Enlaces> self(this);
    // The id is asked for through a lambda, so the follower always gets the current linksOwnerId,
    // including a new current episode. Both lambdas go through the QPointer, and once the screen
    // is gone the id lambda returns an empty string.
    follower_.follow(
        site::kLinksStoredNotification, [self] { return self ? self->linksOwnerId() : std::string(); },
        [self] {
            if (!self || !self->table) return;
            self->table->reloadData();
            // The empty-list note is set again after each reload, because newly stored links may
            // fill an empty table or leave it empty.
            setEmptyListNote(*self->table, self->emptyNote());
        });
    // The folder is prepared when the view loads, before any download started from this screen can
    // name it.
    createDownloadFolder();
    console::debug("done");
}

void Enlaces::createDownloadFolder() {
    std::error_code error;
    // The error_code overloads keep filesystem failures from throwing. If the exists check itself
    // fails, it returns false and creation is still tried.
    if (!std::filesystem::exists(myDownloadPath, error)) {
        std::filesystem::create_directories(myDownloadPath, error);
        // Nothing more to do here: a download into a missing folder is handled by the
        // download manager, which makes the folder again.
        if (error) console::line("cannot create the download folder: " + error.message());
    }
    console::debug("\"custom download path: " + myDownloadPath + "\"");
}

// Follows the same choice as enlaceCount: a film is keyed by the media id, a series by the current
// episode's id. The result is empty when the details or the episode are missing.
std::string Enlaces::linksOwnerId() const {
    auto details = finalMedia ? finalMedia->mediaDetails() : nullptr;
    if (!details) return {};
    if (!details->isSerie()) return finalMedia->id();
    const auto& episode = MyMedia::shared().capituloActual;
    return episode ? episode->id() : std::string();
}

// A series with no current episode counts zero rows instead of dereferencing a null episode.
std::size_t Enlaces::enlaceCount() const {
    auto details = finalMedia ? finalMedia->mediaDetails() : nullptr;
    if (!details) return 0;
    if (!details->isSerie()) return details->enlaces().count();
    const auto& episode = MyMedia::shared().capituloActual;
    return episode ? episode->enlaces().count() : 0;
}

// The note depends only on whether rows exist and on the kind of title. Only a film with details
// gets kNoFilmLinks; a series, or a title with no details at all, gets kNoEpisodeLinks.
std::string Enlaces::emptyNote() const {
    if (enlaceCount() > 0) return {};
    auto details = finalMedia ? finalMedia->mediaDetails() : nullptr;
    return details && !details->isSerie() ? kNoFilmLinks : kNoEpisodeLinks;
}

// Passing the enlaceCount check proves that finalMedia and its details are non-null, and, for a
// series, that capituloActual is too. The unchecked dereferences below rely on that.
std::shared_ptr<Enlace> Enlaces::enlaceAt(std::size_t row) const {
    if (row >= enlaceCount()) return nullptr;
    auto details = finalMedia->mediaDetails();
    return details->isSerie() ? MyMedia::shared().capituloActual->enlaces().at(row) : details->enlaces().at(row);
}

void Enlaces::viewWillAppear(bool animated) {
    MediaManager::viewWillAppear(animated);
    if (!table) return;
    table->deselectSelectedRow(animated);
    // The note is refreshed on every appearance, since the stored links may have changed while
    // another screen was on top.
    setEmptyListNote(*table, emptyNote());
}

int Enlaces::numberOfSections(ui::TableView&) { return 1; }

// The count is read again from the stored lists on every call, so reloadData alone is enough to
// show new links.
int Enlaces::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(enlaceCount()); }

ui::TableViewCell* Enlaces::cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) {
    auto* cell = tableView.dequeue<EnlacesCell>(EnlacesCell::reuseIdentifier, indexPath);
    // A negative row is turned away before the cast, where it would wrap to a huge size_t. Rows
    // past the end get null from enlaceAt, and the dequeued cell is returned without configure.
    auto link = indexPath.row() >= 0 ? enlaceAt(static_cast<std::size_t>(indexPath.row())) : nullptr;
    if (cell && link) cell->configure(link->idioma(), link->subtitulos(), link->calidad(), link->sonido(), link->host());
    return cell;
}

void Enlaces::didSelectRowAt(ui::TableView&, ui::IndexPath indexPath) {
    // The same guards as cellForRowAt: a negative or out-of-range row does nothing.
    auto link = indexPath.row() >= 0 ? enlaceAt(static_cast<std::size_t>(indexPath.row())) : nullptr;
    if (!link) return;
    playLink(link);
}

void Enlaces::playLink(const std::shared_ptr<Enlace>& link) {
    // The overlay is queued, so it lands after this callback even when the request ends at once.
    QPointer<Enlaces> self(this);
    // The retry block replays playLink with the same link. It goes through the QPointer, so a
    // retry after the screen has gone does nothing.
    beginRequest("el v\u00eddeo", [self, link] {
        if (self) self->playLink(link);
    });
    // The link is recorded as the one being played before its resolution starts.
    enlaceActual = link;
    // Reuses the stored host page or redirect path, reads the link page when there is neither,
    // and ends every failure with the overlay removed and the common error alert.
    playEnlace(link);
}

// Row actions for the older swipe API: one normal-style action, titled with a down arrow, that
// runs the same downloadRow as the trailing swipe action.
std::vector<ui::TableViewRowAction> Enlaces::editActionsForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) {
    ui::TableViewRowAction action;
    action.style = ui::TableViewRowAction::Style::normal;
    action.title = "\u2b07";
    action.backgroundColor = ui::theme::color(ui::theme::downloadAction);
    QPointer<Enlaces> self(this);
    QPointer<ui::TableView> source(&tableView);
    // The screen and table are held by QPointer and the index path is copied. The row's link is
    // looked up again only when the handler runs, so a row that is gone by then does nothing.
    action.handler = [self, source, indexPath](const ui::TableViewRowAction&, ui::IndexPath) {
        if (self && source) self->downloadRow(*source, indexPath);
    };
    return {action};
}

std::optional<ui::SwipeActionsConfiguration> Enlaces::trailingSwipeActionsConfigurationForRowAt(
    ui::TableView& tableView, ui::IndexPath indexPath) {
    ui::ContextualAction action;
    action.style = ui::ContextualAction::Style::normal;
    action.title = "Download";
    action.image = ui::imageNamed("downloadButton");
    action.backgroundColor = ui::theme::color(ui::theme::downloadAction);
    QPointer<Enlaces> self(this);
    QPointer<ui::TableView> source(&tableView);
    // done(true) is called even when the screen or table is gone, so the swipe is always told the
    // action was handled.
    action.handler = [self, source, indexPath](const ui::ContextualAction&, ui::View*, std::function<void(bool)> done) {
        if (self && source) self->downloadRow(*source, indexPath);
        if (done) done(true);
    };
    ui::SwipeActionsConfiguration configuration;
    configuration.actions.push_back(std::move(action));
    return configuration;
}

// Each time the scene is shown, the factory builds a new Enlaces, so its two defaults are read
// afresh.
void registerEnlacesScenes() {
    ui::Storyboard& board = ui::Storyboard::named("Main");
    board.registerScene(Enlaces::sceneIdentifier, [] { return std::make_unique<Enlaces>(); });
    board.registerSegue("", "toEnlaces", Enlaces::sceneIdentifier, ui::SegueKind::show);
}
