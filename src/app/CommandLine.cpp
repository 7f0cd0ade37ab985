/*
 * Reads the program's arguments into a CommandLine without an application object, so that --help,
 * --version and mistakes are answered on the terminal. read(QStringList) builds a
 * QCommandLineParser with the program's own options plus Qt's window system options, parses, then
 * checks in this order: a parse error, help, version, stray positional arguments, and finally the
 * theme number. Each check that ends the run returns no run, with exit code 0 or 2. Otherwise Qt's
 * options are written back into applicationArguments in the single-dash form that Qt's application
 * object reads, beside the program's own settings.
 */
#include "app/CommandLine.h"

#include "model/VelkUserDefaults.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// The options that Qt's application objects take out of the arguments themselves. They pass the
// reading here, listed only by --help-all; the application object then acts on them.
QList<QCommandLineOption> windowSystemOptions(bool listed)
{
    // The value names and descriptions only feed the help text; a null value marks a switch
    // without a value, which read() passes on as a bare "-name".
    struct Known {
        const char* name;
        const char* value;
        const char* description;
    };
    static constexpr Known known[] = {
        { "platform", "name", "The window system plugin: xcb, wayland, offscreen, ..." },
        { "platformpluginpath", "path", "A folder with window system plugins." },
        { "platformtheme", "name", "The desktop theme plugin." },
        { "plugin", "name", "An additional input plugin." },
        { "display", "display", "The X display to use (xcb)." },
        { "geometry", "geometry", "The window's size and place (xcb), e.g. 400x800+10+10." },
        { "qwindowgeometry", "geometry", "The window's size and place, e.g. 400x800+10+10." },
        { "qwindowicon", "icon", "The window's icon." },
        { "qwindowtitle", "title", "The window's title." },
        { "name", "name", "The application name the window system sees (xcb)." },
        { "title", "title", "The window's title (xcb)." },
        { "visual", "id", "The X visual (xcb)." },
        { "session", "session", "The session to restore." },
        { "style", "style", "The widget style." },
        { "stylesheet", "file", "A widget style sheet." },
        { "qmljsdebugger", "port", "Qt's script debugger." },
        { "reverse", nullptr, "Lays the window out from right to left." },
        { "widgetcount", nullptr, "Prints the number of widgets left at the end." },
        { "nograb", nullptr, "Never grabs the mouse or keyboard (xcb)." },
        { "dograb", nullptr, "Grabs the mouse and keyboard when asked, even in a debugger (xcb)." },
        { "sync", nullptr, "Talks to the X server synchronously (xcb)." },
    };
    QList<QCommandLineOption> options;
    for (const Known& option : known) {
        QCommandLineOption described(QString::fromLatin1(option.name), QString::fromLatin1(option.description),
            option.value ? QString::fromLatin1(option.value) : QString());
        // A hidden option is still known to the parser, so -platform is accepted even when it does
        // not appear under --help.
        if (!listed)
            described.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(described);
    }
    return options;
}

void print(std::FILE* stream, const QString& text)
{
    // The text is converted to the local 8-bit encoding and flushed at once, so it is out before
    // the caller ends with an exit code.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

constexpr int usageError = 2;

CommandLine::Reading endWithUsageError(const QString& program, const QString& message)
{
    // The program's name appears twice, as in "prog: unexpected argument 'x'." followed by "Try
    // 'prog --help' for more information.".
    print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, message));
    return { std::nullopt, usageError };
}

}

CommandLine::Reading CommandLine::read(const QStringList& arguments)
{
    const QString program = QCoreApplication::applicationName();
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform offscreen), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Ear training: name single notes, intervals and chords by ear, day by day or in free practice."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window to <file> once it has settled, then quit."),
        QStringLiteral("file"));
    const QCommandLineOption printRoot(
        QStringLiteral("print-root-screen"), QStringLiteral("Print the identifier of the first screen, then quit."));
    const QCommandLineOption theme(QStringLiteral("theme"),
        QStringLiteral("Store <index> (0 to %1) as the colour theme before starting.")
            .arg(VelkUserDefaults::themeCount - 1),
        QStringLiteral("index"));
    parser.addOptions({ screenshot, printRoot, theme });
    const QCommandLineOption helpAll(QStringLiteral("help-all"));
    // The window system options show in the help only when "--help-all" appears among the
    // arguments spelt exactly so; plain --help keeps them hidden.
    const QList<QCommandLineOption> windowSystem
        = windowSystemOptions(arguments.contains(QStringLiteral("--help-all")));
    parser.addOptions(windowSystem);

    // Parse failures such as an unknown option or a missing value are checked first, so "prog
    // --help --bogus" ends with a usage error rather than the help.
    if (!parser.parse(arguments))
        return endWithUsageError(program, parser.errorText());
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        QString text = parser.helpText();
        // Without an application object Qt cannot name the program in the usage line.
        text.replace(QStringLiteral("Usage: <executable_name>"), QStringLiteral("Usage: ") + program);
        print(stdout, text);
        return { std::nullopt, 0 };
    }
    if (parser.isSet(version)) {
        print(stdout, program + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return { std::nullopt, 0 };
    }
    // This check comes after help and version, so "prog --help extra" still prints the help and
    // exits with 0.
    if (!parser.positionalArguments().isEmpty())
        return endWithUsageError(
            program, QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));

    CommandLine commandLine;
    // The first argument is argv[0] as given, or the application name when the list is empty,
    // because Qt's application object takes the first argument as the program.
    commandLine.applicationArguments.append(arguments.value(0, program));
    // Qt reads "-name value" (and only "-qmljsdebugger=value"), whichever way the user wrote them.
    for (const QCommandLineOption& option : windowSystem) {
        const QString name = option.names().constFirst();
        if (option.valueName().isEmpty()) {
            if (parser.isSet(option))
                commandLine.applicationArguments.append(QLatin1Char('-') + name);
            continue;
        }
        // A valued option given twice is passed on twice. For example, "--platform=offscreen" and
        // "-platform offscreen" both become the two arguments "-platform" and "offscreen", while
        // "-qmljsdebugger 1234" becomes the single argument "-qmljsdebugger=1234".
        for (const QString& value : parser.values(option)) {
            if (name == QLatin1String("qmljsdebugger"))
                commandLine.applicationArguments.append(QLatin1Char('-') + name + QLatin1Char('=') + value);
            else
                commandLine.applicationArguments.append({ QLatin1Char('-') + name, value });
        }
    }
    if (parser.isSet(screenshot))
        commandLine.screenshotFile = parser.value(screenshot);
    commandLine.printRootScreen = parser.isSet(printRoot);
    if (parser.isSet(theme)) {
        bool isNumber = false;
        const int index = parser.value(theme).toInt(&isNumber);
        // toInt rejects non-numbers and the range check rejects the rest, so "--theme x" and
        // "--theme -1" both end with exit code 2. A valid index is only recorded in the
        // CommandLine here.
        if (!isNumber || index < 0 || index >= VelkUserDefaults::themeCount)
            return endWithUsageError(program,
                QStringLiteral("--theme needs a theme number from 0 to %1, not '%2'.")
                    .arg(VelkUserDefaults::themeCount - 1)
                    .arg(parser.value(theme)));
        commandLine.themeIndex = index;
    }
    return { commandLine, 0 };
}

CommandLine::Reading CommandLine::read(int argc, char** argv)
{
    QStringList arguments;
    // Each argument is decoded from the local 8-bit encoding and then read like a list given
    // directly.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return read(arguments);
}
