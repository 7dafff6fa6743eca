// The tour's steps, screen by screen: each screen's list comes from its own <Screen>Steps.cpp,
// after the ones that lead to it; every step leaves the app where the next one expects it.
#include "StepLists.h"

namespace tour {

std::vector<Step> steps() {
    std::vector<Step> all;
    for (auto list : {signInSteps(), catalogueSteps(), calendarSteps(), episodesSteps(), linksSteps(), downloadsSteps(),
                      detailsSteps()})
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

}  // namespace tour
