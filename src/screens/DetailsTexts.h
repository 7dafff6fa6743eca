#pragma once

#include <optional>
#include <string>
#include <vector>

// What the title details screen derives from a stored title: the stars of a score text, the
// role of a cast member, the external pages and the vote.
namespace details {

// Half the score text read as a decimal number with a point (blanks and tabs around it
// allowed); 0 when the whole text is not a number.
double starsForRating(const std::string& rating);

// The character a cast member plays: the text after the first "Como " up to the next one,
// "Director" for a director, else nothing.
std::string castRole(const std::string& interpreta);

// The title page on IMDb for an IMDb identifier, and on The Movie Database for a film's
// identifier there; nothing when the identifier is empty. The identifier is one path segment;
// the trailing slash that the stored link may keep is left out.
std::optional<std::string> imdbTitleAddress(const std::string& imdbId);
std::optional<std::string> movieDatabaseAddress(const std::string& movieId);
// The web search for a person's name (form-encoded query "q").
std::optional<std::string> peopleSearchAddress(const std::string& name);
// True for an address the in-app browser may open: http or https with a host.
bool isWebAddress(const std::string& address);
// What the user is told when no web browser could open the page at `address`.
std::string noBrowserMessage(const std::string& address);

// The vote of a rating in stars, whole stars counted (3.5 stars are 3): 2 x stars - 1 for a
// series (1, 3, 5, 7, 9 for one to five stars), the stars for a film; `site::starsForVote`
// reads it back.
long voteValue(double rating, bool isSerie);
// "/set/vote/<5 series | 4 film>/<id percent-encoded>/<value>"
std::string votePath(const std::string& detailsId, bool isSerie, long value);

// The user's status words and their titles in the status sheet, in the sheet's order.
struct StatusChoice {
    const char* word;
    const char* title;
};
const std::vector<StatusChoice>& statusChoices();
// The choices offered for a series or for a film (no "following").
std::vector<StatusChoice> statusChoicesFor(bool isSerie);

}  // namespace details
