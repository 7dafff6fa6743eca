#pragma once

namespace ui {
class Window;
}

// The alert's texts when the site's session has lapsed.
inline constexpr const char* kSessionLapseTitle = "Sesi\u00f3n caducada";
inline constexpr const char* kSessionLapseMessage =
    "Tu sesi\u00f3n en la web ha caducado. Inicia sesi\u00f3n de nuevo: tus cap\u00edtulos vistos se conservan.";

// The site no longer honours the session: "logged" goes to false (the next start opens the
// login screen), the login screen takes the window's place and an alert says why. The user's
// lists, seen marks and continue position stay; the next sign-in's pages bring them up to date.
void showSessionLapse(ui::Window* window);
