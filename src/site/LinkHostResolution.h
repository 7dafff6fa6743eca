#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Enlace;
class Scrapper;

namespace site {

// Which walk a link belongs to: the links of a posted title or of a posted episode.
enum class LinkVariant { Title, Episode };

// How many links of one title or episode are resolved at the same time.
inline constexpr std::size_t kLinksInFlight = 6;

// The address the site redirects a link through: `finalLink` resolved as a path against the
// site's bare address. Nothing when the path is empty, does not form an address, or leads
// off the site's host (scheme, host and port must stay the site's).
std::optional<std::string> redirectAddress(const std::string& finalLink);
// The same against another address of the site (the "www" one of settings::siteUrl, say).
std::optional<std::string> redirectAddress(const std::string& finalLink, const std::string& siteAddress);

// Resolves the host pages of `links` (live objects of the main thread), at most
// kLinksInFlight at a time, each through Scrapper::resolveLinkHost. Runs on the main queue.
void resolveLinkHosts(Scrapper& scrapper, std::vector<std::shared_ptr<Enlace>> links, LinkVariant variant);

// The link as one console line: its type and every field.
std::string describe(const Enlace& link);

}  // namespace site
