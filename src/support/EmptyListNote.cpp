/*
 * Shows and reads back a centred note label as a table's background view, recognised by its object
 * name.
 */
#include "support/EmptyListNote.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/core/Theme.h"

namespace {

// The name the note's label carries, so that another background view is never taken for it.
constexpr const char* kNoteName = "emptyListNote";

// Null when the background view is not a label or is a label with another name, so another
// background view is never read or removed as the note.
ui::Label* noteOf(const ui::TableView& table) {
    auto* label = qobject_cast<ui::Label*>(table.backgroundView());
    return label && label->objectName() == QLatin1String(kNoteName) ? label : nullptr;
}

}  // namespace

void setEmptyListNote(ui::TableView& table, const std::string& text) {
    ui::Label* note = noteOf(table);
    if (text.empty()) {
        if (note) table.setBackgroundView(nullptr);
        return;
    }
    if (!note) {
        auto label = std::make_unique<ui::Label>();
        label->setObjectName(QLatin1String(kNoteName));
        label->setFont(ui::theme::font(ui::theme::sectionHeader));
        label->setTextColor(ui::theme::color(ui::theme::secondaryText));
        label->setNumberOfLines(0);
        label->setTextAlignment(ui::TextAlignment::center);
        // The pointer is kept before the move because the table owns the label afterwards.
        note = label.get();
        table.setBackgroundView(std::move(label));
    }
    // The text is set only when it differs, so repeated calls with the same text change nothing.
    if (note->text() != text) note->setText(text);
}

std::string emptyListNote(const ui::TableView& table) {
    const ui::Label* note = noteOf(table);
    return note ? note->text() : std::string();
}
