#include "platform/ui/focus/KeyboardFocus.h"

#include "platform/ui/controls/Control.h"
#include "platform/ui/focus/FocusAfterEditing.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/view/AccessibleInfo.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// Shown, of some size, and reached by clicks (a view that lets clicks through, or one of its
// subviews, takes no focus either).
bool reachable(const QWidget& widget) {
    return !widget.isHidden() && !widget.isWindow() && widget.width() > 0 && widget.height() > 0 &&
           !widget.testAttribute(Qt::WA_TransparentForMouseEvents);
}

bool takesTab(const QWidget& widget) {
    if (!(widget.focusPolicy() & Qt::TabFocus) || !widget.isEnabled()) return false;
    if (const auto* control = qobject_cast<const Control*>(&widget); control && !control->isEnabled()) return false;
    const auto* view = qobject_cast<const View*>(&widget);
    return !view || view->offersKeyboardFocus();
}

// The children of a widget in reading order: by rows, top to bottom (a child whose top lies
// above the middle of a row's first child belongs to that row), left to right within a row.
std::vector<QWidget*> readingOrder(const QWidget& parent) {
    std::vector<QWidget*> children;
    for (QObject* object : parent.children())
        if (auto* widget = qobject_cast<QWidget*>(object); widget && reachable(*widget)) children.push_back(widget);
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    std::vector<QWidget*> ordered;
    for (std::size_t start = 0; start < children.size();) {
        const int middle = children[start]->geometry().center().y();
        std::size_t end = start + 1;
        while (end < children.size() && children[end]->geometry().top() < middle) ++end;
        std::stable_sort(children.begin() + static_cast<std::ptrdiff_t>(start),
                         children.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
        ordered.insert(ordered.end(), children.begin() + static_cast<std::ptrdiff_t>(start),
                       children.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }
    return ordered;
}

void collect(const QWidget& parent, std::vector<QWidget*>& chain);

void addStop(QWidget& stop, std::vector<QWidget*>& chain) {
    chain.push_back(&stop);
    // A list is one stop; the controls of its focused item's cell come next.
    if (auto* view = qobject_cast<View*>(&stop)) {
        const FocusRingPlace place = view->focusRingPlace();
        if (place.view && place.view != view && view->isAncestorOf(place.view) && reachable(*place.view))
            collect(*place.view, chain);
    }
}

void collect(const QWidget& parent, std::vector<QWidget*>& chain) {
    for (QWidget* child : readingOrder(parent)) {
        if (takesTab(*child)) addStop(*child, chain);
        else collect(*child, chain);
    }
}

}  // namespace

std::vector<QWidget*> focusChain(QWidget& scope) {
    std::vector<QWidget*> chain;
    // A screen that is one list (a table screen) is itself its first stop.
    if (canTakeKeyboardFocus(scope)) addStop(scope, chain);
    else collect(scope, chain);
    return chain;
}

bool canTakeKeyboardFocus(const QWidget& widget) {
    if (!takesTab(widget)) return false;
    for (const QWidget* w = &widget; w && !w->isWindow(); w = w->parentWidget())
        if (!reachable(*w)) return false;
    return true;
}

namespace {

// Every widget clicks reach under `parent`, in reading order, depth first.
void inReadingOrder(const QWidget& parent, std::vector<QWidget*>& all) {
    for (QWidget* child : readingOrder(parent)) {
        all.push_back(child);
        inReadingOrder(*child, all);
    }
}

}  // namespace

bool isFocusList(const QWidget& widget) {
    const auto* scroll = qobject_cast<const ScrollView*>(&widget);
    return scroll && dynamic_cast<const AccessibleItemContainer*>(scroll) && (scroll->focusPolicy() & Qt::TabFocus);
}

View* listAfter(QWidget& scope, const QWidget& widget) {
    std::vector<QWidget*> all;
    inReadingOrder(scope, all);
    const auto at = std::find(all.begin(), all.end(), &widget);
    if (at == all.end()) return nullptr;
    for (auto it = at + 1; it != all.end(); ++it) {
        QWidget* candidate = *it;
        if (widget.isAncestorOf(candidate)) continue;
        if (isFocusList(*candidate) && candidate->isEnabled()) return qobject_cast<ScrollView*>(candidate);
    }
    return nullptr;
}

void revealInScrollViews(View& view, const Rect& rect) {
    for (QWidget* p = view.parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        auto* scroll = qobject_cast<ScrollView*>(p);
        if (!scroll || !scroll->isScrollEnabled()) continue;
        // The rectangle in the scroll view's content.
        const Point at = Point(view.mapTo(scroll, rect.topLeft().toPoint())) + scroll->contentOffset();
        const Rect wanted(at, rect.size());
        const auto along = [](double start, double length, double from, double to) {
            if (to - from > length || from < start) return from;
            if (to > start + length) return to - length;
            return start;
        };
        const Point min = scroll->minimumContentOffset();
        const Point max = scroll->maximumContentOffset();
        const Size visible = scroll->frame().size();
        Point offset = scroll->contentOffset();
        offset.setX(std::clamp(along(offset.x(), visible.width(), wanted.left(), wanted.right()), min.x(), std::max(min.x(), max.x())));
        offset.setY(std::clamp(along(offset.y(), visible.height(), wanted.top(), wanted.bottom()), min.y(), std::max(min.y(), max.y())));
        if (offset != scroll->contentOffset()) scroll->setContentOffset(offset, false);
    }
}

FocusRing::FocusRing() {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::follow(QWidget* focus) {
    focus_ = focus;
    place();
    accessibleFocus_.moved(focus);
}

namespace {

// The ring stands this far outside what it marks (its two points and a point of air), so it
// never covers the control's own edge or the letters near it.
constexpr double kRingOutset = 3;

}  // namespace

void FocusRing::place() {
    View* owner = nullptr;
    for (QWidget* w = focus_; w && !owner; w = w->isWindow() ? nullptr : w->parentWidget()) owner = qobject_cast<View*>(w);
    const bool keyboardFocus = focus_ && focus_->focusPolicy() != Qt::NoFocus;
    const FocusRingPlace where = owner && keyboardFocus ? owner->focusRingPlace() : FocusRingPlace{};
    if (!where.view || where.view->isHidden()) {
        hide();
        return;
    }
    // A ring around a whole view stands in the view's parent, around it; one around a part of
    // a view (a tab, a star, a day) stands in that view. Either way outside what it marks,
    // within the view it stands in.
    const bool whole = where.rect.toAlignedRect() == where.view->rect();
    QWidget* host = whole && where.view->parentWidget() && !where.view->isWindow() ? where.view->parentWidget()
                                                                                    : static_cast<QWidget*>(where.view);
    if (target_ != where.view || parentWidget() != host) {
        if (target_) target_->removeEventFilter(this);
        if (watchedHost_) watchedHost_->removeEventFilter(this);
        target_ = where.view;
        watchedHost_ = host != where.view ? host : nullptr;
        setParent(host);
        where.view->installEventFilter(this);
        if (watchedHost_) watchedHost_->installEventFilter(this);
    }
    ringRect_ = where.rect;
    Rect ring = where.rect.translated(host == where.view ? Point() : Point(where.view->pos()));
    ring.adjust(-kRingOutset, -kRingOutset, kRingOutset, kRingOutset);
    // Kept within the view it stands in (which clips it): a side that would leave it comes in.
    ring = ring.intersected(Rect(host->rect()));
    setGeometry(ring.toAlignedRect());
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    // A view being destroyed is only a QWidget while it still sends events: never compared as
    // a view then.
    if (qobject_cast<View*>(watched) && watched == target_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) place();
        else if (type == QEvent::Hide) hide();
        else if (type == QEvent::ChildAdded && !watchedHost_) raise();
    } else if (watched == watchedHost_ && event->type() == QEvent::ChildAdded) {
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double ring = 2;
    const double radius = target_ ? std::max(0.0, target_->layer().cornerRadius() + kRingOutset - ring / 2) : 0;
    painter.setPen(QPen(theme::color(theme::focusRing), ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(ring / 2, ring / 2, width() - ring, height() - ring), radius, radius);
}

}  // namespace ui
