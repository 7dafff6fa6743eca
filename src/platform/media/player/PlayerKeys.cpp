#include "platform/media/player/PlayerKeys.h"

namespace media {

std::optional<PlayerKey> playerKeyFor(const QKeyEvent& event) {
    // Shift is allowed: "?" and the brackets need it on some layouts, and a capital letter
    // means the same key.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
    const QString text = event.text();
    if (text == "?") return PlayerKey{PlayerCommand::keysPanel};
    if (text == "[") return PlayerKey{PlayerCommand::slower};
    if (text == "]") return PlayerKey{PlayerCommand::faster};
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return PlayerKey{PlayerCommand::toPercent, (key - Qt::Key_0) * 10};
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_K:
        return PlayerKey{PlayerCommand::playPause};
    case Qt::Key_Left:
    case Qt::Key_J:
        return PlayerKey{PlayerCommand::back};
    case Qt::Key_Right:
    case Qt::Key_L:
        return PlayerKey{PlayerCommand::forward};
    case Qt::Key_Up: return PlayerKey{PlayerCommand::volumeUp};
    case Qt::Key_Down: return PlayerKey{PlayerCommand::volumeDown};
    case Qt::Key_M: return PlayerKey{PlayerCommand::mute};
    case Qt::Key_F: return PlayerKey{PlayerCommand::fullScreen};
    case Qt::Key_C: return PlayerKey{PlayerCommand::nextSubtitles};
    case Qt::Key_A: return PlayerKey{PlayerCommand::nextAudio};
    case Qt::Key_Backspace: return PlayerKey{PlayerCommand::normalSpeed};
    case Qt::Key_Home: return PlayerKey{PlayerCommand::toStart};
    case Qt::Key_End: return PlayerKey{PlayerCommand::toEnd};
    case Qt::Key_N: return PlayerKey{PlayerCommand::nextEpisode};
    default: return std::nullopt;
    }
}

const std::vector<PlayerKeyHelp>& playerKeyHelp() {
    static const std::vector<PlayerKeyHelp> help = {
        {"Espacio, K", "Reproducir o pausar"},
        {"\u2190 \u2192, J L", "10 s atr\u00e1s o adelante"},
        {"\u2191 \u2193", "Volumen \u00b15 %"},
        {"M", "Silencio"},
        {"F, doble clic", "Pantalla completa"},
        {"Esc", "Salir de pantalla completa o del reproductor"},
        {"C", "Siguientes subt\u00edtulos"},
        {"A", "Siguiente pista de audio"},
        {"[ ]", "Velocidad \u22120,25x o +0,25x"},
        {"Retroceso", "Velocidad normal"},
        {"Inicio, Fin", "Principio o \u00faltimos segundos"},
        {"0 \u2026 9", "Ir del 0 % al 90 %"},
        {"N", "Siguiente cap\u00edtulo"},
        {"?", "Mostrar u ocultar estas teclas"},
    };
    return help;
}

}  // namespace media
