// The whole job of a user's list page as the app does it when the page arrives: the body decoded,
// parsed, its 60 items read, the cookies saved and the titles stored as the user's list in one
// transaction (parseSeriesListPage), beside libxml2's bare parse of the same bytes in the same run.
// The page is in the site's list layout: 60 ".media-container" items among menus, sidebars,
// scripts and styles; about 300 KB (argument 1), and a longer one of about 530 KB with three
// times the page chrome around the same items (argument 3), whose bare parse takes two to three
// times as long. Every round stores the list under the other of two list words, so every
// stored title changes each time.
//
// Targets: reading (decode, parse, read the items) within 1.25x of the bare parse, the whole job
// within 1.2x; the output splits the whole job into its reading and its storing (the whole job's
// median less the reading's). The interleaved figures (all three jobs in turn within each iteration, medians of
// the iterations) are the ones to read on a busy machine; the CPU-time ratios leave out waits for
// the disk, the wall-clock ones include them.

#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "model/MyMedia.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/html/HtmlDocument.h"
#include "platform/net/http/HttpResponse.h"
#include "site/ListPages.h"
#include "site/PageDefinition.h"
#include "site/SiteRequest.h"
#include "support/ParseTiming.h"
#include "support/SitePageChrome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// `chrome`: how many times the menus, sidebar, icon sprite and scripts are there.
std::string listPage(int chrome) {
    std::string page = bench::pageHeadWithStyles("Series pendientes") + bench::stateScript("valor");
    page += "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
            "\"@type\":\"ItemList\",\"itemListElement\":[";
    for (int i = 0; i < 60; ++i) {
        page += std::string(i ? "," : "") + "{\"@type\":\"ListItem\",\"position\":" + std::to_string(i + 1) +
                ",\"url\":\"https://www.trevanto-catalogo.net/serie/titulo-" + std::to_string(i) + "\"}";
    }
    page += "]}</script></head><body class=\"page user-list\">";
    // The icon sprite the site inlines at the top of every page.
    page += "<svg xmlns=\"http://www.w3.org/2000/svg\" style=\"display:none\">";
    for (int i = 0; i < 80 * chrome; ++i) {
        page += "<symbol id=\"icon-" + std::to_string(i) + "\" viewBox=\"0 0 24 24\"><path d=\"M12 2C6.48 2 2 6.48 2 "
                "12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm0 18c-4.41 0-8-3.59-8-8s3.59-8 8-8 8 3.59 8 8-3.59 8-8 "
                "8z\"/></symbol>";
    }
    page += "</svg>";

    page += "<header class=\"navbar navbar-default\"><div class=\"container\"><ul class=\"nav navbar-nav\">";
    for (int i = 0; i < chrome; ++i) page += bench::genreMenuItems();
    page += "</ul><form class=\"navbar-form search-form\" action=\"/buscar\"><input class=\"form-control\" "
            "type=\"text\" name=\"q\" placeholder=\"Buscar\"><button class=\"btn\" type=\"submit\">Buscar</button>"
            "</form></div></header><div class=\"container main\"><div class=\"row\">";
    page += "<aside class=\"sidebar col-md-3\"><div class=\"widget lists\"><ul class=\"user-lists\">";
    for (const char* list : {"pending", "following", "favorites", "seen"}) {
        page += std::string("<li class=\"user-list\"><a href=\"/series/") + list + "\">" + list + "</a></li>";
    }
    page += "</ul></div><div class=\"widget filters\"><form class=\"filter-form\">";
    page += bench::yearFilterItems();
    page += "</form></div><div class=\"widget latest-episodes\"><h4 class=\"widget-title\">&Uacute;ltimos "
            "cap&iacute;tulos</h4><ul class=\"episode-list\">";
    for (int i = 0; i < 60 * chrome; ++i) {
        const std::string n = std::to_string(i);
        page += "<li class=\"episode-item\"><a class=\"episode-link\" href=\"/serie/otra-" + n + "/temporada-1/capitulo-" +
                n + "\"><img class=\"episode-thumb lazy\" data-src=\"https://img.example/thumbs/" + n + ".jpg\" alt=\"\">"
                "<span class=\"episode-title\">Otra serie " + n + "</span><span class=\"episode-number\">1x" + n +
                "</span></a></li>";
    }
    page += "</ul></div></aside><section class=\"col-md-9 content\"><div class=\"row media-grid\">";
    for (int i = 0; i < 60; ++i) {
        std::string n = std::to_string(i);
        page += "<div class=\"col-xs-6 col-sm-4 col-md-3 media-container\">"
                "<div class=\"media-dropdown mini dropdown\" data-id=\"" + std::to_string(20000 + i) + "\">"
                "<button class=\"btn btn-link dropdown-toggle\" data-toggle=\"dropdown\"><i class=\"icon-menu\"></i></button>"
                "<ul class=\"dropdown-menu\"><li><a class=\"mark\" data-action=\"pending\">Pendiente</a></li>"
                "<li><a class=\"mark\" data-action=\"following\">Siguiendo</a></li><li><a class=\"mark\" "
                "data-action=\"favorite\">Favorita</a></li><li><a class=\"mark\" data-action=\"seen\">Vista</a></li>"
                "</ul></div>"
                "<a class=\"media-link\" href=\"/serie/titulo-" + n + "\"><div class=\"media-cover\">"
                "<img class=\"media-cover-img lazy\" data-src=\"https://img.example/posters/medium/" + n + ".jpg\" "
                "src=\"/img/placeholder.gif\" alt=\"Serie " + n + "\"></div></a>"
                "<div class=\"media-info\"><div class=\"media-title\">\n  Serie n&uacute;mero " + n + "  \n</div>"
                "<div class=\"media-meta\"><span class=\"media-sub\">serie</span><span class=\"year\">20" +
                std::to_string(10 + i % 14) + "</span><span class=\"rating\"><i class=\"icon-star\"></i>"
                "<span class=\"value\">" + std::to_string(5 + i % 5) + ".3</span></span></div></div>"
                "<a class=\"media-more\" href=\"https://www.trevanto-catalogo.net/serie/titulo-" + n +
                "\">Ver m&aacute;s</a></div>";
    }
    page += "</div><nav class=\"pagination-container\"><ul class=\"pagination\">";
    for (int i = 0; i < 40; ++i) {
        page += "<li class=\"page-item\"><a class=\"page-link\" href=\"/series/pending?page=" + std::to_string(i) +
                "\">" + std::to_string(i + 1) + "</a></li>";
    }
    page += "</ul></nav></section></div></div><footer class=\"footer\"><div class=\"container\">";
    for (int i = 0; i < chrome; ++i) page += bench::legalFooterParagraphs();
    page += "</div></footer><script src=\"/js/vendor.js?v=20240101\"></script><script>";
    for (int i = 0; i < 150 * chrome; ++i) {
        page += "document.querySelectorAll('.media-dropdown .mark')[" + std::to_string(i) +
                "]&&addEventListener('click',function(e){if(e.target.dataset.action){mark(e);}});";
    }
    page += "</script></body></html>";
    return page;
}

// The page as the HTTP client hands it over: status 200, UTF-8, the session's cookies.
int chrome = 1;  // the page of the benchmark that runs

const net::HttpResponse& answer() {
    static std::map<int, net::HttpResponse> responses;
    auto& response = responses[chrome];
    if (response.body.empty()) {
        net::HttpResponse& r = response;
        r.status = 200;
        r.requestUrl = PageDefinition::shared().baseURL + "/series/pending";
        r.url = r.requestUrl;
        r.headers = {{"Content-Type", "text/html; charset=UTF-8"},
                     {"Set-Cookie", "XSRF-TOKEN=eyJpdiI6IjEyMzQ1Njc4OTAifQ; Path=/"},
                     {"Set-Cookie", "trevanto_session=eyJ2YWx1ZSI6ImFiY2RlZmdoIn0; Path=/; HttpOnly"}};
        r.body = listPage(chrome);
    }
    return response;
}

void bareParse() { bench::bareParse(answer().body); }

// Decode, parse and read the items, as the list-page parsers do before they store anything.
std::size_t readItems() {
    auto page = site::parsePage(answer());
    std::size_t read = 0;
    for (const auto& element : page->selectAll(".media-container")) {
        auto item = readListItem(element);
        read += item.id.empty() ? 0 : 1;
        benchmark::DoNotOptimize(item);
    }
    return read;
}

// The whole job, alternating the list word so that every stored title changes each round.
int wholeJobRound = 0;

bool wholeJob() {
    bool failed = true;
    parseSeriesListPage(answer(), ++wholeJobRound % 2 ? "Pending" : "Seen", site::Account::shared().stamp(),
                        [&](bool f) { failed = f; });
    return !failed;
}

// Two rounds of the whole job, checked: each lists the 60 titles under its word, in MyMedia and
// in the database, and leaves none under the other word, so the timed rounds store what they should.
bool wholeJobStoresTheList() {
    auto stored = [](const std::string& word) {
        auto database = db::Database::open();
        return database ? database->objects<Media>().filter("status == %@", word).toVector().size() : 0;
    };
    for (int i = 0; i < 2; ++i) {
        if (!wholeJob()) return false;
        const bool pending = wholeJobRound % 2;
        const auto& listed = pending ? MyMedia::shared().pendingSeries : MyMedia::shared().seenSeries;
        if (listed.size() != 60 || stored(pending ? "Pending" : "Seen") != 60 || stored(pending ? "Seen" : "Pending") != 0)
            return false;
    }
    return true;
}

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / ("trevanto-listpage-bench-" + std::to_string(::getpid()));
}

void setUpStores() {
    auto folder = benchFolder();
    std::filesystem::create_directories(folder);
    UserDefaults::standard().setFile((folder / "defaults.json").string());
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = (folder / "bench.sqlite").string();
    db::Database::setDefaultConfiguration(configuration);
}

using bench::threadCpuSeconds;

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void BareParse(benchmark::State& state) {
    chrome = static_cast<int>(state.range(0));
    for (auto _ : state) bareParse();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer().body.size()));
}

void ReadItems(benchmark::State& state) {
    chrome = static_cast<int>(state.range(0));
    if (readItems() != 60) state.SkipWithError("the page did not yield 60 items");
    for (auto _ : state) benchmark::DoNotOptimize(readItems());
}

void WholeJob(benchmark::State& state) {
    chrome = static_cast<int>(state.range(0));
    if (!wholeJobStoresTheList()) state.SkipWithError("the list page was not stored as the user's list");
    for (auto _ : state) benchmark::DoNotOptimize(wholeJob());
}

// Small blocks freed by a job wait in the C library's fast lists until the next large
// allocation gathers them, which would charge the freeing of one job's document to the job that
// runs after it. A large allocation at the end of each timed job makes it pay for its own.
void settleFreedMemory() {
    void* block = std::malloc(4096);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

struct Ratios {
    std::size_t bytes = 0;
    double bareCpu = 0, readCpu = 0, wholeCpu = 0, bareWall = 0, readWall = 0, wholeWall = 0;
};
std::map<int, Ratios> sideBySide;

// The three jobs in turn within each iteration, so a busy machine slows them alike; the
// medians of the iterations are compared.
void SideBySide(benchmark::State& state) {
    chrome = static_cast<int>(state.range(0));
    if (readItems() != 60 || !wholeJobStoresTheList()) state.SkipWithError("the page did not yield its 60 titles");
    std::vector<double> bareCpu, readCpu, wholeCpu, bareWall, readWall, wholeWall;
    for (auto _ : state) {
        double c0 = threadCpuSeconds(), w0 = wallSeconds();
        bareParse();
        settleFreedMemory();
        double c1 = threadCpuSeconds(), w1 = wallSeconds();
        benchmark::DoNotOptimize(readItems());
        settleFreedMemory();
        double c2 = threadCpuSeconds(), w2 = wallSeconds();
        benchmark::DoNotOptimize(wholeJob());
        settleFreedMemory();
        double c3 = threadCpuSeconds(), w3 = wallSeconds();
        bareCpu.push_back(c1 - c0), readCpu.push_back(c2 - c1), wholeCpu.push_back(c3 - c2);
        bareWall.push_back(w1 - w0), readWall.push_back(w2 - w1), wholeWall.push_back(w3 - w2);
    }
    Ratios r{answer().body.size(),  median(bareCpu),  median(readCpu),  median(wholeCpu),
             median(bareWall),      median(readWall), median(wholeWall)};
    state.counters["bare_ms"] = r.bareCpu * 1e3;
    state.counters["read_ms"] = r.readCpu * 1e3;
    state.counters["whole_ms"] = r.wholeCpu * 1e3;
    if (r.bareCpu > 0 && r.bareWall > 0) {
        state.counters["read_x"] = r.readCpu / r.bareCpu;
        state.counters["whole_x"] = r.wholeCpu / r.bareCpu;
        sideBySide[chrome] = r;
    }
}

BENCHMARK(BareParse)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadItems)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeJob)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SideBySide)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setUpStores();
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [pageChrome, r] : sideBySide) {
        std::printf("page of %zu bytes (chrome x%d), medians: bare parse %.2f ms CPU, %.2f ms wall\n", r.bytes,
                    pageChrome, r.bareCpu * 1e3, r.bareWall * 1e3);
        std::printf("  reading / bare parse = %.2fx CPU, %.2fx wall (target 1.25x)\n", r.readCpu / r.bareCpu,
                    r.readWall / r.bareWall);
        std::printf("  whole job / bare parse = %.2fx CPU, %.2fx wall (target 1.2x)\n", r.wholeCpu / r.bareCpu,
                    r.wholeWall / r.bareWall);
        std::printf("  split of the whole job: reading %.2f ms CPU, storing %.2f ms CPU (%.2f ms wall)\n",
                    r.readCpu * 1e3, (r.wholeCpu - r.readCpu) * 1e3, (r.wholeWall - r.readWall) * 1e3);
    }
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(benchFolder(), ec);
    return 0;
}
