#include "EventLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

TEST(AlertViewKit, StylesButtonsCloseButtonAndProgrammaticClose) {
    ui::Window window;
    window.makeKeyAndVisible();

    // The kit's own close button, titled by the screen, after the added buttons.
    auto help = ui::AlertView::make();
    std::vector<std::string> pressed;
    help->addButton("Telegram", [&] { pressed.push_back("Telegram"); });
    help->showInfo("Canales de ayuda", "\u00bfNecesitas ayuda?", "Cerrar");
    EXPECT_EQ(help->buttonTitles(), (std::vector<std::string>{"Telegram", "Cerrar"}));
    EXPECT_EQ(help->style(), ui::AlertViewStyle::info);
    EXPECT_TRUE(help->view()->isDescendant(&window));
    EXPECT_TRUE(help->pressButton("Telegram"));
    EXPECT_EQ(pressed, std::vector<std::string>{"Telegram"});
    EXPECT_FALSE(help->isShowing());  // every button closes its alert after its action

    // Custom colours, a hidden close button, a close in code.
    ui::AlertViewAppearance appearance;
    appearance.showCloseButton = false;
    appearance.shouldAutoDismiss = false;
    auto notice = ui::AlertView::make(appearance);
    notice->addButton("OK", [] {}, QColor(Qt::black), QColor(Qt::yellow));
    notice->addButton("Cancelar", [] {});
    notice->showWarning("Aviso", "Texto");
    EXPECT_EQ(notice->buttonTitles(), (std::vector<std::string>{"OK", "Cancelar"}));
    EXPECT_FALSE(notice->pressButton("Done"));
    EXPECT_TRUE(notice->pressButton("OK"));
    EXPECT_TRUE(notice->isShowing());  // no auto-dismiss
    auto success = ui::AlertView::make();
    success->showSuccess("Hecho", "");
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 2u);
    EXPECT_EQ(success->buttonTitles(), std::vector<std::string>{"Done"});
    EXPECT_EQ(success->styleColor(), QColor("#22B573"));
    notice->hideView();
    success->hideView();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST(AlertViewKit, TimeOutClosesTheAlert) {
    ui::Window window;
    window.makeKeyAndVisible();
    {
        auto alert = ui::AlertView::make();
        alert->showNotice("Descarga", "Empezada", "", 0.05);
    }
    // Shown alerts keep themselves alive; the time-out closes this one.
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(testkit::waitUntil([] { return ui::AlertView::visibleAlerts().empty(); }));
}
