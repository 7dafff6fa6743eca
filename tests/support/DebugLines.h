#pragma once

#include <QLoggingCategory>
#include <QString>

namespace testkit {

// Switches the app's debug lines (the debug messages of logging category "trevanto", off by
// default) on while it lives, as QT_LOGGING_RULES="trevanto.debug=true" does for a run.
class DebugLinesOn {
public:
    DebugLinesOn() { QLoggingCategory::setFilterRules(QStringLiteral("trevanto.debug=true")); }
    ~DebugLinesOn() { QLoggingCategory::setFilterRules(QString()); }
    DebugLinesOn(const DebugLinesOn&) = delete;
    DebugLinesOn& operator=(const DebugLinesOn&) = delete;
};

}  // namespace testkit
