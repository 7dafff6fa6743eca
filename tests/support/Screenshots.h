#pragma once

#include <string>

namespace testkit {

// Where a screenshot test writes the picture `name`: $TREVANTO_SCREENSHOTS_DIR when it is set
// (docs/screenshots when the pictures are redrawn), else the test's data folder. The folder is
// made when missing.
std::string screenshotPath(const std::string& name);

}  // namespace testkit
