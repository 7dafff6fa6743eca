// Builders of standalone model objects from texts read out of the site's pages. They clean
// the page texts and never touch the database; the caller completes and stores the object.
#include "model/Artistas.h"
#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "support/text/TrimText.h"

namespace {

// This is the one cleanup every builder below applies to page texts: surrounding whitespace and
// line breaks go.
std::string trimmed(const std::string& text) { return trimWhitespaceAndNewlines(text); }

}  // namespace

// Returns the six texts in the positions Id, Title, Year, Poster, Rating, Href that initFromScrape
// reads them back by, so the array order must follow those positions. The id is the only text left
// untrimmed.
std::array<std::string, 6> Media::scrapedTexts(const std::string& id, const std::string& title,
                                               const std::string& year, const std::string& poster,
                                               const std::string& rating, const std::string& href) {
    return {id, trimmed(title), trimmed(year), trimmed(poster), trimmed(rating), trimmed(href)};
}

std::shared_ptr<Media> Media::initFromScrape(const std::string& id, const std::string& title,
                                             const std::string& year, const std::string& poster,
                                             const std::string& rating, const std::string& href) {
    // The texts are moved into the setters because the local array is not read again afterwards.
    auto texts = scrapedTexts(id, title, year, poster, rating, href);
    auto media = std::make_shared<Media>();
    media->setId(std::move(texts[Id]));
    media->setTitle(std::move(texts[Title]));
    media->setYear(std::move(texts[Year]));
    media->setPoster(std::move(texts[Poster]));
    media->setRating(std::move(texts[Rating]));
    media->setHref(std::move(texts[Href]));
    return media;
}

// Every text is trimmed and isSerie is stored as given. For the duration, each pair of spaces is
// removed before trimming, so a run of three spaces leaves one and a run of four leaves none.
std::shared_ptr<MediaDetails> MediaDetails::initFromScrape(const std::string& sinopsis, const std::string& cover,
                                                           const std::string& fecha, const std::string& duracion,
                                                           const std::string& imdb, const std::string& thetvdb,
                                                           const std::string& themoviedb, bool isSerie,
                                                           const std::string& href) {
    auto details = std::make_shared<MediaDetails>();
    details->setSinopsis(trimmed(sinopsis));
    details->setCover(trimmed(cover));
    details->setFecha(trimmed(fecha));
    // The page pads the duration with line breaks, tabs and runs of spaces.
    details->setDuracion(trimmed(removeAll(removeAll(removeAll(duracion, "\n"), "\t"), "  ")));
    details->setImdb(trimmed(imdb));
    details->setThetvdb(trimmed(thetvdb));
    details->setThemoviedb(trimmed(themoviedb));
    details->setIsSerie(isSerie);
    details->setHref(trimmed(href));
    return details;
}

// Only the number and the display name are set; the id, image and episodes are left for the
// caller.
std::shared_ptr<Temporada> Temporada::initFromScrape(std::int64_t numero) {
    auto temporada = std::make_shared<Temporada>();
    temporada->setNumero(numero);
    temporada->setNombre(numero == 0 ? "Extra" : "Temporada " + std::to_string(numero));
    return temporada;
}

// The id, season, episode number and link count are stored exactly as given. Every new episode
// starts as not seen.
std::shared_ptr<Capitulo> Capitulo::initFromScrape(const std::string& id, std::int64_t temporada,
                                                   std::int64_t capitulo, const std::string& nombre,
                                                   const std::string& fecha, const std::string& poster,
                                                   const std::string& href, const std::string& numeroEnlaces) {
    auto episode = std::make_shared<Capitulo>();
    episode->setId(id);
    episode->setTemporada(temporada);
    episode->setCapitulo(capitulo);
    // Line breaks and tabs are deleted rather than turned into spaces, so "\n\tPiloto \n" becomes
    // "Piloto" and "Uno\tDos" becomes "UnoDos".
    episode->setNombre(trimmed(removeAll(removeAll(nombre, "\n"), "\t")));
    episode->setFecha(trimmed(fecha));
    episode->setPoster(trimmed(poster));
    episode->setHref(trimmed(href));
    // The link count is kept as text and, unlike the other texts, is not trimmed.
    episode->setNumeroEnlaces(numeroEnlaces);
    episode->setVisto(false);
    return episode;
}

// Every text except href is trimmed.
std::shared_ptr<Enlace> Enlace::initFromScrape(const std::string& host, const std::string& uploader,
                                               const std::string& calidad, const std::string& sonido,
                                               const std::string& idioma, const std::string& subtitulos,
                                               const std::string& href) {
    auto enlace = std::make_shared<Enlace>();
    enlace->setHost(trimmed(host));
    enlace->setUploader(trimmed(uploader));
    enlace->setCalidad(trimmed(calidad));
    enlace->setSonido(trimmed(sonido));
    enlace->setIdioma(trimmed(idioma));
    enlace->setSubtitulos(trimmed(subtitulos));
    // The href is stored exactly as the page gave it, with no trimming.
    enlace->setHref(href);
    return enlace;
}

// All four texts are trimmed.
std::shared_ptr<Artistas> Artistas::initFromScrape(const std::string& nombre, const std::string& imagen,
                                                   const std::string& interpreta, const std::string& href) {
    auto artista = std::make_shared<Artistas>();
    artista->setNombre(trimmed(nombre));
    artista->setImagen(trimmed(imagen));
    artista->setInterpreta(trimmed(interpreta));
    artista->setHref(trimmed(href));
    return artista;
}
