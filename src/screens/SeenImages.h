#pragma once

// The images "seen" and "unseen" of the episodes' seen-state buttons. The app draws its own
// pair and registers it under those names, unless images of those names are already there.
void registerSeenImages();

// What an episode's seen state says when the account's mark of it is not known (its series'
// marks were not read for this account): neither "Visto" nor "No visto".
inline constexpr const char* kUnknownSeenText = "Visto: sin datos";
