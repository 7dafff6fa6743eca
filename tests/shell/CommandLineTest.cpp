#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Launch {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built app with `arguments` in a home and data folder of its own; a launch that does
// not end within the time limit (the app started instead of answering) counts as status -1.
Launch runApp(const QStringList& arguments) {
    QTemporaryDir home;
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("TREVANTO_DATA_DIR", home.path() + "/data");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Had the app started, it would end by itself rather than wait for the test's time limit.
    environment.insert("TREVANTO_QUIT_AFTER_MS", "20000");
    app.setProcessEnvironment(environment);
    app.start(TREVANTO_APP, arguments);
    Launch run;
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished();
        return run;
    }
    run.status = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    run.out = app.readAllStandardOutput().toStdString();
    run.err = app.readAllStandardError().toStdString();
    return run;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(CommandLine, HelpAndVersionPrintAndEnd) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Launch run = runApp({option});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(contains(run.out, "--version")) << run.out;
        EXPECT_TRUE(contains(run.out, "--open-notification")) << run.out;
        EXPECT_TRUE(contains(run.out, "dirección")) << run.out;
        EXPECT_TRUE(contains(run.out, "trevanto")) << run.out;
        EXPECT_EQ(run.err, "");
    }
    for (const char* option : {"--version", "-v"}) {
        SCOPED_TRACE(option);
        const Launch run = runApp({option});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, std::string("trevanto ") + TREVANTO_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(CommandLine, WhatItCannotReadIsRefusedWithTheUsageOnStandardError) {
    struct Case {
        QStringList arguments;
        const char* named;  // what the error line names
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "bogus"},
        {{"-x"}, "x"},
        {{"--open-notification"}, "open-notification"},
        {{"--open-notification", "no es JSON"}, "--open-notification"},
        {{"--open-notification", "[1, 2]"}, "--open-notification"},
        {{"{\"url\": "}, "JSON"},
        {{"sin-esquema"}, "sin-esquema"},
        {{"https://example.org/a", "https://example.org/b"}, "https://example.org/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Launch run = runApp(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(contains(run.err, c.named)) << run.err;
        EXPECT_TRUE(contains(run.err, "--help")) << run.err;
    }
}
