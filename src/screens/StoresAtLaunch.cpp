/*
 * Runs the start-up checks of the stores in a fixed order: it claims the data folder through the
 * cookie file first, sets a hook for damage noted later, checks the database file, then reads the
 * user defaults' load report. Outcomes that leave the database unusable end start-up with a
 * closing alert. Other findings of both stores are joined into one error alert, and start-up goes
 * on. A database file the check did not scan is handed back, so that checkStoreAfterFirstFrame can
 * scan it in the background after the window's first frame.
 */
#include "screens/StoresAtLaunch.h"

#include "platform/db/Configuration.h"
#include "platform/db/DamageNote.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/cookies/CookieStorage.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Window.h"
#include "support/ErrorAlert.h"

#include <QCoreApplication>
#include <QPointer>

#include <filesystem>
#include <string>
#include <utility>

namespace {

using DatabaseOutcome = db::DatabaseFileCheck::Outcome;
using DefaultsOutcome = UserDefaults::LoadReport::Outcome;

// Gives the text for each database outcome, empty for ready, so the caller can join it with the
// defaults text as it is.
std::string databaseMessage(const db::DatabaseFileCheck& check) {
    using Cause = db::DatabaseFileCheck::Cause;
    switch (check.outcome) {
    case DatabaseOutcome::ready: return {};
    case DatabaseOutcome::setAside:
        if (check.cause == Cause::otherProgram)
            return "El archivo " + check.path + " no es una base de datos de esta aplicación: se ha apartado sin "
                   "cambios en " + check.setAsidePath + " y los datos se cargarán de nuevo desde la web.";
        // A non-regular file set aside from a path other than the database's own gets its own
        // sentence; one set aside from the database path falls through to the damaged-data text.
        if (check.cause == Cause::notRegularFile && check.setAsideFrom != check.path)
            return check.setAsideFrom + " no era un archivo normal y se ha apartado en " + check.setAsidePath + ".";
        return "Los datos guardados estaban dañados y se han apartado en " + check.setAsidePath +
               ". Se cargarán de nuevo desde la web.";
    case DatabaseOutcome::folderNotWritable:
        return "No se puede escribir en la carpeta de datos " + check.folder + " (" + check.reason +
               "). Comprueba la carpeta y vuelve a abrir la aplicación.";
    case DatabaseOutcome::fileUnusable:
        return "No se puede abrir la base de datos " + check.path + " (" + check.reason +
               "). Comprueba el archivo y vuelve a abrir la aplicación.";
    case DatabaseOutcome::newerSchema:
        return "La base de datos " + check.path + " es de una versión más reciente de la aplicación (versión " +
               std::to_string(check.storedVersion) + ") y esta versión no puede usarla. No se ha modificado. "
               "Abre la aplicación con la versión más reciente.";
    case DatabaseOutcome::noDataFolder:
        return "No hay una carpeta personal donde guardar los datos: la variable HOME no está definida y el usuario "
               "no tiene una carpeta personal propia. Define HOME y vuelve a abrir la aplicación.";
    }
    // An outcome that none of the cases names gives no text.
    return {};
}

std::string defaultsMessage(const UserDefaults::LoadReport& report, const std::string& file) {
    switch (report.outcome) {
    case DefaultsOutcome::loaded: return {};
    case DefaultsOutcome::setAside:
        return "Los ajustes estaban dañados y se han apartado en " + report.setAsidePath +
               ". Puede que tengas que volver a iniciar sesión.";
    case DefaultsOutcome::unreadable:
        return "No se pueden leer los ajustes de " + file + " (" + report.reason +
               "). El archivo no se toca y los cambios de esta sesión no se guardarán.";
    }
    return {};
}

constexpr const char* kDamagedWhileRunning =
    "Los datos guardados est\u00e1n da\u00f1ados. Se apartar\u00e1n la pr\u00f3xima vez que abras la aplicaci\u00f3n y "
    "se cargar\u00e1n de nuevo desde la web.";

// The alert that ends start-up: no close button, one button that closes the app.
void showClosingAlert(std::string message) {
    // Queued on the main queue, so the caller can return false at once. With no close button,
    // "Salir" is the only way out, and it quits the application.
    dispatch::main().async([message = std::move(message)] {
        ui::AlertViewAppearance appearance;
        appearance.showCloseButton = false;
        auto alert = ui::AlertView::make(appearance);
        alert->addButton("Salir", [] { QCoreApplication::quit(); });
        alert->showError("Error", message);
    });
}

}  // namespace

bool claimDataFolderAtLaunch() {
    // One instance per data folder: the one that keeps the cookie file keeps the folder, and a
    // second one ends here before it changes anything.
    if (!net::CookieStorage::shared().fileHeldElsewhere()) return true;
    showClosingAlert("La aplicación ya está abierta con la carpeta de datos " + privatefiles::dataFolder().string() +
                     ". Ciérrala antes de abrirla otra vez.");
    return false;
}


bool checkStoresAtLaunch(std::string* leftUnchecked) {
    if (!claimDataFolderAtLaunch()) return false;
    // A store found damaged while the app runs is set aside by the next launch; the user hears of
    // it now, once.
    db::damage::setWhenFirstNoted([](const std::string&) {
        dispatch::main().async([] { showErrorAlert(kDamagedWhileRunning); });
    });
    const auto database = db::checkDatabaseFile(db::Database::defaultConfiguration());
    std::error_code ec;
    // The file counts as left unchecked only when the check passed without scanning it and the
    // file has content, so a missing or empty file is not scanned later. The error_code overload
    // of file_size returns the largest unsigned value on failure, which is above zero, so !ec
    // keeps a failed size read from counting.
    const bool unchecked = database.outcome == DatabaseOutcome::ready && !database.scanned && !database.path.empty() &&
                           std::filesystem::file_size(database.path, ec) > 0 && !ec;
    if (leftUnchecked) *leftUnchecked = unchecked ? database.path : std::string();
    const std::string databaseText = databaseMessage(database);
    // These four outcomes end start-up before the defaults' report is read, so the closing alert
    // carries the database text alone.
    if (database.outcome == DatabaseOutcome::folderNotWritable || database.outcome == DatabaseOutcome::fileUnusable ||
        database.outcome == DatabaseOutcome::newerSchema || database.outcome == DatabaseOutcome::noDataFolder) {
        showClosingAlert(databaseText);
        return false;
    }
    auto& defaults = UserDefaults::standard();
    const std::string defaultsText = defaultsMessage(defaults.loadReport(), defaults.file());
    std::string text = databaseText;
    // When both texts are present they become "database text\ndefaults text"; either one alone is
    // shown as it is.
    if (!defaultsText.empty()) text += (text.empty() ? "" : "\n") + defaultsText;
    if (!text.empty()) showErrorAlert(text);
    return true;
}

void checkStoreAfterFirstFrame(ui::Window& window, const std::string& path) {
    // An empty path, which checkStoresAtLaunch hands back when it left nothing unchecked, means no
    // check.
    if (path.empty()) return;
    // Queued: the launch shows the window after its own steps, and the check waits for its
    // first frame.
    QPointer<ui::Window> shown(&window);
    dispatch::main().async([shown, path] {
        const auto check = [path] { db::damage::checkInBackground(path); };
        // If the window was destroyed before this queued block ran, the QPointer is null and the
        // scan starts at once instead of waiting for a frame.
        if (shown) shown->afterFirstFrame(check);
        else check();
    });
}
