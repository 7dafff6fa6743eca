#pragma once

#include "model/MediaDetails.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/json/Json.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One catalogue title, a film or a series. Key: id.
class Media : public db::Object {
public:
    enum Field : std::size_t { Id, Title, Year, Poster, Rating, Href, Status, IsSerie, CatalogPage, MediaDetails_ };
    static const db::ObjectSchema& schema();

    Media();
    explicit Media(const db::ValueMap& values);
    explicit Media(db::Accessor accessor);
    Media(const std::optional<db::ValueMap>& values, const db::ObjectSchema& schema);

    std::string id() const { return textField(Id); }
    std::string title() const { return textField(Title); }
    std::string year() const { return textField(Year); }
    std::string poster() const { return textField(Poster); }
    std::string rating() const { return textField(Rating); }
    std::string href() const { return textField(Href); }
    std::string status() const { return textField(Status); }
    bool isSerie() const { return boolField(IsSerie); }
    std::int64_t catalogPage() const { return integerField(CatalogPage); }
    // The title's details; null before they are loaded.
    std::shared_ptr<MediaDetails> mediaDetails() const { return objectField<MediaDetails>(MediaDetails_); }

    void setId(std::string value) { setField(Id, std::move(value)); }
    void setTitle(std::string value) { setField(Title, std::move(value)); }
    void setYear(std::string value) { setField(Year, std::move(value)); }
    void setPoster(std::string value) { setField(Poster, std::move(value)); }
    void setRating(std::string value) { setField(Rating, std::move(value)); }
    void setHref(std::string value) { setField(Href, std::move(value)); }
    void setStatus(std::string value) { setField(Status, std::move(value)); }
    void setIsSerie(bool value) { setField(IsSerie, value); }
    void setCatalogPage(std::int64_t value) { setField(CatalogPage, value); }
    // Setting details on a stored title stores them (inside a write transaction).
    void setMediaDetails(const std::shared_ptr<MediaDetails>& details) { setObjectField(MediaDetails_, details); }

    // The title record with everything below it, as the shared media API takes it; an empty
    // object when the title has no details. It carries nothing of the user's account: "status"
    // is empty and every episode's "visto" false.
    nlohmann::json toDictionary() const;
    // A new title with its whole graph. A title already stored under the record's id keeps
    // its per-device state (status and catalogue page are copied into the new title) and
    // every value the record leaves empty or out, its details included. Details come only
    // from a "mediaDetails" record with an "id": a new title without them has none.
    static std::shared_ptr<Media> initFromJSON(const Json& record);
    // The texts initFromScrape stores, cleaned, by field: id, title, year, poster, rating, href.
    static std::array<std::string, 6> scrapedTexts(const std::string& id, const std::string& title,
                                                   const std::string& year, const std::string& poster,
                                                   const std::string& rating, const std::string& href);
    static std::shared_ptr<Media> initFromScrape(const std::string& id, const std::string& title,
                                                 const std::string& year, const std::string& poster,
                                                 const std::string& rating, const std::string& href);
};
