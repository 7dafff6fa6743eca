#pragma once

// The images "seen" and "unseen" of the episodes' seen-state buttons. The app draws its own
// pair and registers it under those names, unless images of those names are already there.
void registerSeenImages();
