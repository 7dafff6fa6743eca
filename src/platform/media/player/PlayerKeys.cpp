#include "platform/media/player/PlayerKeys.h"

namespace media {

namespace {

// One press that asks for a command: a key, or the character typed (for the keys whose place
// differs between layouts).
struct KeyBinding {
    int key = 0;
    const char* text = nullptr;
    PlayerCommand command;
    int percent = 0;
};

// A line of the keys panel and the presses it stands for.
struct KeyLine {
    std::vector<KeyBinding> bindings;
    std::string keys;
    std::string action;
};

std::vector<KeyBinding> percentKeys() {
    std::vector<KeyBinding> keys;
    for (int digit = 0; digit <= 9; ++digit) keys.push_back({Qt::Key_0 + digit, nullptr, PlayerCommand::toPercent, digit * 10});
    return keys;
}

// The player's keys, in the keys panel's order.
const std::vector<KeyLine>& keyTable() {
    using C = PlayerCommand;
    static const std::vector<KeyLine> table = {
        {{{Qt::Key_Space, nullptr, C::playPause}, {Qt::Key_K, nullptr, C::playPause}}, "Espacio, K", "Reproducir o pausar"},
        {{{Qt::Key_Left, nullptr, C::back}, {Qt::Key_Right, nullptr, C::forward}, {Qt::Key_J, nullptr, C::back},
          {Qt::Key_L, nullptr, C::forward}},
         "\u2190 \u2192, J L", "10 s atr\u00e1s o adelante"},
        {{{Qt::Key_Up, nullptr, C::volumeUp}, {Qt::Key_Down, nullptr, C::volumeDown}}, "\u2191 \u2193", "Volumen \u00b15 %"},
        {{{Qt::Key_M, nullptr, C::mute}}, "M", "Silencio"},
        // The double click on the video is the screen's own.
        {{{Qt::Key_F, nullptr, C::fullScreen}}, "F, doble clic", "Pantalla completa"},
        // Escape is the window's key command (PlayerViewController::performKeyCommand).
        {{}, "Esc", "Salir de pantalla completa o del reproductor"},
        {{{Qt::Key_C, nullptr, C::nextSubtitles}}, "C", "Siguientes subt\u00edtulos"},
        {{{Qt::Key_A, nullptr, C::nextAudio}}, "A", "Siguiente pista de audio"},
        {{{0, "[", C::slower}, {0, "]", C::faster}}, "[ ]", "Velocidad \u22120,25x o +0,25x"},
        {{{Qt::Key_Backspace, nullptr, C::normalSpeed}}, "Retroceso", "Velocidad normal"},
        {{{Qt::Key_Home, nullptr, C::toStart}, {Qt::Key_End, nullptr, C::toEnd}}, "Inicio, Fin",
         "Principio o \u00faltimos segundos"},
        {percentKeys(), "0 \u2026 9", "Ir del 0 % al 90 %"},
        {{{Qt::Key_N, nullptr, C::nextEpisode}}, "N", "Siguiente cap\u00edtulo"},
        {{{0, "?", C::keysPanel}}, "?", "Mostrar u ocultar estas teclas"},
    };
    return table;
}

}  // namespace

std::optional<PlayerKey> playerKeyFor(const QKeyEvent& event) {
    // Shift is allowed: "?" and the brackets need it on some layouts, and a capital letter
    // means the same key.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
    // The typed character first: "?" and the brackets sit on different keys in each layout.
    const QString text = event.text();
    for (const auto& line : keyTable())
        for (const auto& binding : line.bindings)
            if (binding.text && text == QLatin1String(binding.text)) return PlayerKey{binding.command, binding.percent};
    for (const auto& line : keyTable())
        for (const auto& binding : line.bindings)
            if (!binding.text && binding.key == event.key()) return PlayerKey{binding.command, binding.percent};
    return std::nullopt;
}

const std::vector<PlayerKeyHelp>& playerKeyHelp() {
    static const std::vector<PlayerKeyHelp> help = [] {
        std::vector<PlayerKeyHelp> lines;
        for (const auto& line : keyTable()) lines.push_back({line.keys, line.action});
        return lines;
    }();
    return help;
}

}  // namespace media
