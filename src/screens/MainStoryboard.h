#pragma once

// Fills storyboard "Main": its scenes (the login screen is the initial one; "MainView" the
// main tab bar; "registro", "MiCuenta") and the segues between them ("Logged", "Descargas").
// Each screen's scenes are registered here; call once at start-up, before the window exists.
void registerMainStoryboard();
