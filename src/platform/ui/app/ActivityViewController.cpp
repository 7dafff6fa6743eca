/*
 * Builds the sharing sheet's actions in this order: open, show in the folder (only when the first
 * item is a local file), copy, cancel. Each handler captures its own copy of the items.
 */
#include "platform/ui/app/ActivityViewController.h"

#include "platform/ui/app/Application.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace ui {

ActivityViewController::ActivityViewController(std::vector<QUrl> items)
    : AlertController("", "", Style::actionSheet), items_(std::move(items)) {
    // Captured by value in each handler, so running an action never reads the controller's member.
    const std::vector<QUrl> list = items_;
    addAction({"Abrir", AlertActionStyle::defaultStyle, [list](const AlertAction&) {
                   for (const QUrl& url : list) {
                       if (url.isLocalFile()) {
                           Application::shared().openLocalFile(url);
                       } else {
                           Application::shared().open(url);
                       }
                   }
               }});
    // An empty list leaves out the folder action, as does a web address in first place.
    if (!list.empty() && list.front().isLocalFile()) {
        // Opens each item's parent folder, not the file itself.
        addAction({"Mostrar en la carpeta", AlertActionStyle::defaultStyle, [list](const AlertAction&) {
                       for (const QUrl& url : list)
                           Application::shared().openLocalFile(
                               QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath()));
                   }});
    }
    addAction({"Copiar", AlertActionStyle::defaultStyle, [list](const AlertAction&) {
                   QStringList texts;
                   // Local files go as paths, other items as full URLs, joined one per line.
                   for (const QUrl& url : list) texts << (url.isLocalFile() ? url.toLocalFile() : url.toString());
                   if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(texts.join('\n'));
               }});
    addAction({"Cancelar", AlertActionStyle::cancel, {}});
}

}  // namespace ui
