#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

// What the app shell asks of the Cast sender: the shared context with the default media
// receiver, the expanded controls, the log messages, and the container that shows the mini
// media controls under a screen. Until the player work brings the Cast sender, the context
// calls are recorded and the container passes the screen through unchanged.
namespace castshell {

using Logger = std::function<void(const std::string& message, const std::string& function)>;

void setUpSharedContext();
bool isSharedContextSetUp();
void enableExpandedControls();
void setLogger(Logger logger);
// Hands a message to the logger, as the Cast sender does with its own.
void log(const std::string& message, const std::string& function);

// The screen wrapped with the mini media controls enabled (today: the screen itself).
std::unique_ptr<ui::ViewController> containerWithMiniControls(std::unique_ptr<ui::ViewController> screen);

}  // namespace castshell
