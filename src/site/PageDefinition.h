#pragma once

#include <string>

// The address book of the catalogue web site: the base address, the login page and the
// form names of the login form, and the addresses of the user's list pages and of the
// catalogue sections. Every address is computed once, when the shared instance is
// created, from the site setting (settings::siteUrl); nothing changes it afterwards, so
// it may be read from any thread.
class PageDefinition {
public:
    static const PageDefinition& shared();

    std::string baseURL;
    std::string login;
    std::string captchaSelector = "img[alt='captcha']";
    std::string userSelectorName = "email";
    std::string passwordSelectorName = "password";
    std::string captchaSelectorName = "captcha";
    std::string seriesPending;
    std::string seriesFavorites;
    std::string seriesFollowing;
    std::string seriesSeen;
    std::string moviesPending;
    std::string moviesFavorites;
    std::string moviesSeen;
    std::string catalogoNovedades;
    std::string catalogoMasVistas;
    std::string catalogoTodas;
    std::string catalogoSeriesNovedades;
    std::string catalogoSeriesMasVistas;
    std::string catalogoSeriesTodas;

    // Builds the book for a base address (no trailing "/"); shared() uses the setting.
    explicit PageDefinition(const std::string& base);
};
