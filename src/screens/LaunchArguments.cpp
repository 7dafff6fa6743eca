/*
 * Turns the command line into a LaunchArguments value without starting the toolkit. One
 * QCommandLineParser knows the app's own options, accepts the toolkit's options without listing
 * them, and takes at most one positional argument. Help and version return at once with their
 * text, and any error returns a refusal carrying the error line and the usage. A positional
 * argument beginning with a brace is read as a JSON payload; anything else must be a web address
 * and is wrapped as a payload under a "url" key.
 */
#include "screens/LaunchArguments.h"

#include "platform/json/Json.h"
#include "screens/NotificationAddress.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

namespace {

// QApplication's own options: the parser lets them through, QApplication reads them.
const char* const kToolkitValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                            "qwindowgeometry", "qwindowicon", "qwindowtitle", "display",
                                            "geometry", "style", "stylesheet", "session", "qmljsdebugger"};
// The toolkit options that take no value; those listed above take one.
const char* const kToolkitFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Gives the parsed text only when it is a JSON object: invalid JSON, arrays, strings and numbers
// all give nothing.
std::optional<nlohmann::json> payloadObject(const QString& text) {
    auto payload = Json::parseTree(text.toStdString());
    if (payload.is_discarded() || !payload.is_object()) return std::nullopt;
    return payload;
}

// The usage. Read before the Qt application exists, the parser does not know the program's name
// and writes a placeholder for it.
QString usageOf(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QCoreApplication::applicationName());
    return text;
}

// The refusal text is the program's name, the error, a blank line and then the usage.
LaunchArguments refused(const QString& error, const QCommandLineParser& parser) {
    LaunchArguments result;
    result.action = LaunchArguments::Action::refuse;
    result.text = (QCoreApplication::applicationName() + QStringLiteral(": ") + error + QStringLiteral("\n\n") +
                   usageOf(parser))
                      .toStdString();
    return result;
}

}  // namespace

LaunchArguments parseLaunchArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    // Single-dash words such as -platform are read as long options, the way the toolkit spells
    // them, not as bundles of one-letter flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Cliente de escritorio del catálogo de películas y series: catálogo, listas, enlaces, "
                       "reproducción, envío a la tele y descargas."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Muestra esta ayuda y termina."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Muestra la versión y termina."));
    const QCommandLineOption notification(
        QStringLiteral("open-notification"),
        QStringLiteral("Entrega una notificación (JSON, p. ej. {\"url\": \"https://...\"}) a la aplicación abierta, "
                       "o la abre con ella."),
        QStringLiteral("JSON"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(notification);
    // Each toolkit option is registered but hidden, so that parse accepts it and its value instead
    // of failing on an unknown option; the value is not used here.
    for (const char* name : kToolkitValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kToolkitFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("dirección"),
        QStringLiteral("Una dirección web (http o https) o una notificación en JSON que abrir en la aplicación "
                       "abierta, o en esta."),
        QStringLiteral("[dirección]"));

    // parse rather than process, so an error comes back as text and the program does not end here.
    if (!parser.parse(arguments)) return refused(parser.errorText(), parser);

    LaunchArguments result;
    // Help comes before version, and both come before everything else: with both set, only the
    // usage is returned.
    if (parser.isSet(help)) {
        result.action = LaunchArguments::Action::printHelp;
        result.text = usageOf(parser).toStdString();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = LaunchArguments::Action::printVersion;
        result.text = (QCoreApplication::applicationName() + QLatin1Char(' ') +
                       QCoreApplication::applicationVersion() + QLatin1Char('\n'))
                          .toStdString();
        return result;
    }
    // A notification that does not parse refuses the whole launch, even when a valid address is
    // also given.
    if (parser.isSet(notification)) {
        result.notification = payloadObject(parser.value(notification));
        if (!result.notification) return refused(QStringLiteral("--open-notification necesita un objeto JSON"), parser);
    }
    const QStringList positional = parser.positionalArguments();
    // Every argument after the first is named in the error, joined by spaces.
    if (positional.size() > 1)
        return refused(QStringLiteral("sobran argumentos: %1").arg(positional.mid(1).join(QLatin1Char(' '))), parser);
    if (positional.size() == 1) {
        const QString& given = positional.front();
        // Leading spaces are skipped when looking for the brace, but the untrimmed text is what
        // gets parsed.
        if (given.trimmed().startsWith(QLatin1Char('{'))) {
            result.handed = payloadObject(given);
            if (!result.handed) return refused(QStringLiteral("el argumento no es un objeto JSON"), parser);
        } else {
            // Only a web address is ever opened: another scheme is refused here, not dropped later.
            if (!webAddress(given.toStdString()))
                return refused(QStringLiteral("el argumento no es una dirección web ni una notificación: %1").arg(given),
                               parser);
            result.handed = nlohmann::json{{"url", given.toStdString()}};
        }
    }
    return result;
}

// Each argument, the program name included, is decoded with the local 8-bit encoding.
QStringList commandLineOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
