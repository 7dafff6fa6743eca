#pragma once

#include <string>

namespace ui {
class Window;
}

// Checks the default database file (db::checkDatabaseFile; configureCatalogueDatabase() must
// have run) and reads what the user defaults found of their file (UserDefaults::loadReport()),
// then tells the user once, in one alert on the main queue, of a store that was set aside or
// cannot be saved. False when start-up must end because the database cannot be kept (there is no
// data folder, its folder cannot be written, or its file cannot be opened or moved) or was made
// by a newer version of
// the app (left untouched), or when another instance of the app keeps the same data folder
// (claimDataFolderAtLaunch, asked first): the alert names the folder or file, and its one button
// closes the app.
// A file the check left out (as the app left it at its last clean close) is named in
// `leftUnchecked` (empty when there is none), to be checked in the background after the first
// frame (checkStoreAfterFirstFrame).
bool checkStoresAtLaunch(std::string* leftUnchecked = nullptr);

// Runs the check of the database file at `path` that checkStoresAtLaunch left out (nothing when
// `path` is empty) in the background soon after `window`'s first frame
// (db::damage::checkInBackground): a fault found is noted, and the next launch sets the file aside
// and says so as for any damaged file.
void checkStoreAfterFirstFrame(ui::Window& window, const std::string& path);

// Takes the data folder for this instance of the app, as the first step of start-up: the shared
// cookie store's lock (net::CookieStorage::shared(), CookieFile). False, with the alert that names
// the folder and whose one button closes the app, when another instance keeps it: start-up must
// end then, before the settings or the database are opened.
bool claimDataFolderAtLaunch();
