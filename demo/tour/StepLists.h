#pragma once
// Each screen's tour steps, in the order the tour takes them (see TourSteps.cpp). A new screen
// adds its own <Screen>Steps.cpp with one list here.

#include "Tour.h"

#include <vector>

namespace tour {

std::vector<Step> signInSteps();    // start-up, notice, login, registration, account
std::vector<Step> catalogueSteps();  // the series lists, the catalogue of series and films, a search
std::vector<Step> calendarSteps();  // the calendar tab
std::vector<Step> episodesSteps();  // a followed series' episodes and seasons table
std::vector<Step> linksSteps();     // links of a film and of an episode, language preferences
std::vector<Step> downloadsSteps(); // the downloads screen from the account tab
std::vector<Step> detailsSteps();   // a series and a film from the catalogue, their sheets

}  // namespace tour
