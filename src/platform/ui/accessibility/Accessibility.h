#pragma once

#include "platform/ui/focus/AccessibleFocus.h"
#include "platform/ui/view/AccessibleEvents.h"

#include <QAccessible>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace ui {

// Makes every view of the UI layer known to Qt's accessibility (`ViewAccessible`, through a
// factory); once per process, from the first window.
void installAccessibility();

// Hears every event sent through `sendAccessibleEvent` (AccessibleEvents.h), whether a screen
// reader is on or not (Qt's offscreen platform never turns accessibility on): tests set one for
// their scope; an empty function removes it.
void setAccessibleEventListener(std::function<void(QAccessibleEvent&)> listener);

}  // namespace ui
