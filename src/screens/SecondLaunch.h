#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// One app per data folder. A launch first offers itself to the app that already keeps the data
// folder (services::InstanceChannel): that app brings its window forward and opens what was
// handed over, and this launch ends. When no app answers at once but the data folder is kept
// (an app that is starting, not listening yet), it asks again for a few seconds; when none
// answers even then, this launch goes on and start-up says in a window that the data folder is
// in use (claimDataFolderAtLaunch).

// Hands `handed` (or nothing, null) to the running app. True when the running app took it.
bool handToRunningApp(const std::optional<nlohmann::json>& handed, int patienceMs = 3000);

// What a running app was handed by a second launch: its request's payload, if any.
std::optional<nlohmann::json> handedPayloadOf(const nlohmann::json& request);

// The request a second launch sends.
nlohmann::json secondLaunchRequest(const std::optional<nlohmann::json>& handed);
