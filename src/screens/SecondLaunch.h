#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// One app per data folder. A launch that finds the data folder kept by another process (the
// cookie store's lock, AppDelegate::willFinishLaunching) offers itself to that app
// (services::InstanceChannel): the app brings its window forward and opens what was handed over,
// and this launch ends before its window shows. An app that keeps the folder but does not listen
// yet (it is starting) is asked again for a few seconds; when none answers even then, start-up
// says in a window that the data folder is in use (claimDataFolderAtLaunch).

// Hands `handed` (or nothing, null) to the running app. True when the running app took it.
bool handToRunningApp(const std::optional<nlohmann::json>& handed, int patienceMs = 3000);

// What a running app was handed by a second launch: its request's payload, if any.
std::optional<nlohmann::json> handedPayloadOf(const nlohmann::json& request);

// The request a second launch sends.
nlohmann::json secondLaunchRequest(const std::optional<nlohmann::json>& handed);
