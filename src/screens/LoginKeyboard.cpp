/*
 * Computes how far the login form lifts for a keyboard's end frame.
 */
#include "screens/LoginKeyboard.h"

double loginKeyboardConstant(const ui::Rect& keyboardEndFrame, double screenHeight, double loginButtonY) {
    if (keyboardEndFrame.y() >= screenHeight) return 0;
    return loginButtonY - keyboardEndFrame.height() - 50;
}
