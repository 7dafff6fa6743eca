#include "site/Scrapper.h"

Scrapper& Scrapper::shared() {
    // A function-local static: one-time creation that is safe when threads race for it.
    static Scrapper scrapper;
    return scrapper;
}

Scrapper::Scrapper() = default;
