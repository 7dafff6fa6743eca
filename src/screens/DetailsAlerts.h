#pragma once

#include <string>

// The alerts of the details screen's votes and status marks: alert-kit alerts with the
// common appearance and one close button, shown from the main queue after the current work.
namespace details {

void showGuestVoteAlert();
void showVoteAcceptedAlert(long value);
void showVoteFailedAlert();
void showGuestMarkAlert();

}  // namespace details
