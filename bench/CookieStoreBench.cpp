// The cookie store under a host that floods it: sixty answers of 900 lasting cookies each, from
// sixty picture hosts, then one more answer of 900 and a request's lookup. The store stays within
// its bounds (the counters), so an answer's handling and a lookup cost the same whatever came
// before; the site's file is on disk and none of this writes it.
#include "platform/net/cookies/CookieJar.h"
#include "platform/net/cookies/CookieStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

net::Fields manyCookies(int answer, int count) {
    std::string joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0) joined += '\n';
        joined.append("p").append(std::to_string(answer)).append("_").append(std::to_string(i));
        joined.append("=").append(40, 'x').append("; Path=/; Max-Age=86400");
    }
    return {{"Set-Cookie", joined}};
}

QUrl pictureHost(int answer) {
    return QUrl(QStringLiteral("https://img%1.cdn%1.example/poster.jpg").arg(answer));
}

const net::CookieStorage::KeptDomains kSite = [] { return std::vector<std::string>{"site.example"}; };

// A store on a file, filled by sixty answers of 900 cookies.
struct FloodedStore {
    QTemporaryDir folder;
    net::CookieStorage store{QDir(folder.path()).filePath("cookies.json").toStdString(), kSite};
    FloodedStore() {
        const QUrl site("https://www.site.example/");
        store.setCookies(net::CookieStorage::cookiesFromHeaders({{"Set-Cookie", "sid=1; Path=/; Max-Age=86400"}}, site), site);
        for (int answer = 0; answer < 60; ++answer) {
            const QUrl host = pictureHost(answer);
            store.setCookies(net::CookieStorage::cookiesFromHeaders(manyCookies(answer, 900), host), host);
        }
    }
};

void AnswerOf900CookiesAfter60(benchmark::State& state) {
    FloodedStore flooded;
    int answer = 60;
    for (auto _ : state) {
        const QUrl host = pictureHost(answer);
        flooded.store.setCookies(net::CookieStorage::cookiesFromHeaders(manyCookies(answer, 900), host), host);
        ++answer;
    }
    state.counters["cookies"] = static_cast<double>(flooded.store.cookies().size());
    state.counters["bound"] = static_cast<double>(net::CookieJar::kMaxCookies);
}
BENCHMARK(AnswerOf900CookiesAfter60)->Unit(benchmark::kMillisecond)->Iterations(20);

// The part of an answer's handling that is Qt's parsing of the Set-Cookie fields alone.
void ParseAnswerOf900(benchmark::State& state) {
    const QUrl host = pictureHost(60);
    const net::Fields headers = manyCookies(60, 900);
    for (auto _ : state) benchmark::DoNotOptimize(net::CookieStorage::cookiesFromHeaders(headers, host));
}
BENCHMARK(ParseAnswerOf900)->Unit(benchmark::kMillisecond);

void RequestLookupAfter60(benchmark::State& state) {
    FloodedStore flooded;
    const QUrl flooder = pictureHost(59);
    const QUrl site("https://www.site.example/series/1");
    qsizetype sent = 0;
    for (auto _ : state) {
        sent = flooded.store.cookiesForUrl(flooder).size();
        benchmark::DoNotOptimize(flooded.store.cookiesForUrl(site));
    }
    state.counters["sentToFlooder"] = static_cast<double>(sent);
}
BENCHMARK(RequestLookupAfter60)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
