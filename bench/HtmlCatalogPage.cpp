// Parses a catalogue page of about 300 KB (mostly site chrome, 60 title items) and reads the 60
// items with six fields each through the CSS-selector layer, beside libxml2's bare parse of the
// same page. The program ends with the ratio of each job to the bare parse, measured in this run.
//
// Target: the whole select job within 1.3x of the bare parse. The SideBySide figure (both jobs
// in turn, thread CPU time) is the one to read on a busy machine.

#include "platform/html/HtmlDocument.h"
#include "support/ParseTiming.h"
#include "support/SitePageChrome.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A page shaped like the site's catalogue: head with styles and scripts, a large menu, sidebars,
// the grid of items, and a footer.
std::string catalogPage() {
    std::string page = bench::pageHeadWithStyles("Pelis - Novedades");
    page += bench::stateScript("value") + "</head><body class=\"page catalogue\">";

    page += "<header class=\"navbar navbar-default\"><div class=\"container\"><ul class=\"nav navbar-nav\">";
    page += bench::genreMenuItems();
    page += "</ul></div></header><div class=\"container main\"><div class=\"row\">";
    page += "<aside class=\"sidebar col-md-3\"><div class=\"widget filters\"><form class=\"filter-form\">";
    page += bench::yearFilterItems();
    page += "</form></div></aside><section class=\"col-md-9 content\"><div class=\"row media-grid\">";
    for (int i = 0; i < 60; ++i) {
        std::string n = std::to_string(i);
        page += "<div class=\"col-xs-6 col-sm-4 col-md-3 media-container\">"
                "<div class=\"media-dropdown dropdown\" data-id=\"" + std::to_string(10000 + i) + "\">"
                "<button class=\"btn btn-link dropdown-toggle\" data-toggle=\"dropdown\"><i class=\"icon-menu\"></i></button>"
                "<ul class=\"dropdown-menu\"><li><a class=\"mark\" data-action=\"pending\">Pendiente</a></li>"
                "<li><a class=\"mark\" data-action=\"favorite\">Favorita</a></li><li><a class=\"mark\" "
                "data-action=\"seen\">Vista</a></li></ul></div>"
                "<a class=\"media-link\" href=\"/pelicula/titulo-" + n + "\"><div class=\"media-cover\">"
                "<img class=\"media-cover-img lazy\" data-src=\"https://img.example/posters/" + n + ".jpg\" "
                "src=\"/img/placeholder.gif\" alt=\"T&iacute;tulo " + n + "\"></div></a>"
                "<div class=\"media-info\"><div class=\"media-title\">T&iacute;tulo n&uacute;mero " + n + "</div>"
                "<div class=\"media-meta\"><span class=\"year\">20" + std::to_string(10 + i % 14) + "</span>"
                "<span class=\"rating\"><i class=\"icon-star\"></i><span class=\"value\">" +
                std::to_string(5 + i % 5) + ".3</span></span></div></div>"
                "<a class=\"media-more\" href=\"/pelicula/titulo-" + n + "\">Ver m&aacute;s</a></div>";
    }
    page += "</div><nav class=\"pagination-container\"><ul class=\"pagination\">";
    for (int i = 0; i < 40; ++i) {
        page += "<li class=\"page-item\"><a class=\"page-link\" href=\"/pelis/index/" + std::to_string(i) + "\">" +
                std::to_string(i + 1) + "</a></li>";
    }
    page += "</ul></nav></section></div></div><footer class=\"footer\"><div class=\"container\">";
    page += bench::legalFooterParagraphs();
    page += "</div></footer></body></html>";
    return page;
}

const std::string& page() {
    static const std::string text = catalogPage();
    return text;
}

struct Item {
    std::string id, title, poster, year, rating, href;
};

void bareParseOnce() { bench::bareParse(page()); }

// What the catalogue loader does with a page, the selectors compiled once.
std::vector<Item> selectJob() {
    static const CssSelector container(".media-container");
    static const CssSelector dropdown(".media-dropdown");
    static const CssSelector title(".media-title");
    static const CssSelector cover(".media-cover-img");
    static const CssSelector year(".year");
    static const CssSelector value(".value");
    static const CssSelector anchor("a");
    auto doc = HtmlDocument::parse(page());
    std::vector<Item> out;
    for (const auto& element : doc->selectAll(container)) {
        Item item;
        if (auto e = element.selectFirst(dropdown)) item.id = e->attr("data-id", "");
        if (auto e = element.selectFirst(title)) item.title = e->text();
        if (auto e = element.selectFirst(cover)) item.poster = e->attr("data-src").value_or(e->attr("src", ""));
        if (auto e = element.selectFirst(year)) item.year = e->text();
        if (auto e = element.selectFirst(value)) item.rating = e->text();
        auto links = element.selectAll(anchor);
        if (!links.empty()) item.href = links.back().attr("href", "");
        out.push_back(std::move(item));
    }
    return out;
}

// The same with selectors given as text (compiled once, found in the cache on each call).
std::vector<Item> selectJobByText() {
    auto doc = HtmlDocument::parse(page());
    std::vector<Item> out;
    for (const auto& element : doc->selectAll(".media-container")) {
        Item item;
        if (auto e = element.selectFirst(".media-dropdown")) item.id = e->attr("data-id", "");
        if (auto e = element.selectFirst(".media-title")) item.title = e->text();
        if (auto e = element.selectFirst(".media-cover-img")) item.poster = e->attr("data-src").value_or(e->attr("src", ""));
        if (auto e = element.selectFirst(".year")) item.year = e->text();
        if (auto e = element.selectFirst(".value")) item.rating = e->text();
        auto links = element.selectAll("a");
        if (!links.empty()) item.href = links.back().attr("href", "");
        out.push_back(std::move(item));
    }
    return out;
}

void BareParse(benchmark::State& state) {
    for (auto _ : state) bareParseOnce();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page().size()));
}

void ParseAndSelect(benchmark::State& state) {
    if (selectJob().size() != 60) state.SkipWithError("the page did not yield 60 items");
    for (auto _ : state) benchmark::DoNotOptimize(selectJob());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page().size()));
}

void ParseAndSelectByText(benchmark::State& state) {
    if (selectJobByText().size() != 60) state.SkipWithError("the page did not yield 60 items");
    for (auto _ : state) benchmark::DoNotOptimize(selectJobByText());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page().size()));
}

using bench::threadCpuSeconds;

// Both jobs in turn within each iteration, timed by this thread's CPU clock, so a busy machine
// slows both alike; the "ratio" counter is the select job over the bare parse.
void SideBySide(benchmark::State& state) {
    double bare = 0;
    double job = 0;
    for (auto _ : state) {
        double t0 = threadCpuSeconds();
        bareParseOnce();
        double t1 = threadCpuSeconds();
        benchmark::DoNotOptimize(selectJob());
        double t2 = threadCpuSeconds();
        bare += t1 - t0;
        job += t2 - t1;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare / n * 1e3;
    state.counters["select_ms"] = job / n * 1e3;
    state.counters["ratio"] = bare > 0 ? job / bare : 0;
}

BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndSelectByText)->Unit(benchmark::kMillisecond);
BENCHMARK(SideBySide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each run's time per iteration and counters so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end()) sideBySide = ratio->second.value;
        }
    }
    std::map<std::string, double> times;
    double sideBySide = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("page: %zu bytes\n", page().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto bare = reporter.times.find("BareParse");
    if (bare != reporter.times.end() && bare->second > 0) {
        for (const auto& [name, time] : reporter.times) {
            if (name == "BareParse" || name.rfind("SideBySide", 0) == 0) continue;
            std::printf("%s / BareParse = %.2fx (wall clock, separate runs)\n", name.c_str(), time / bare->second);
        }
    }
    if (reporter.sideBySide > 0) {
        std::printf("select job / bare parse = %.2fx (CPU time, interleaved; target 1.30x)\n", reporter.sideBySide);
    }
    benchmark::Shutdown();
    return 0;
}
