#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the program was asked to do on its command line. Reading it needs no display: --help,
// --version and a mistake in the options are answered on the terminal before any window system
// is reached, so that they work over ssh, in a script or on a machine without a desktop.
struct CommandLine {
    // --screenshot FILE: save a picture of the window once it has settled, then quit.
    std::optional<QString> screenshotFile;
    // --print-root-screen: print the identifier of the first screen, then quit.
    bool printRootScreen = false;
    // --theme N: store N as the theme before starting.
    std::optional<int> themeIndex;

    // The arguments for Qt's application object: the program's name and the window system's options,
    // spelt the way Qt reads them.
    QStringList applicationArguments;

    struct Reading;

    // `arguments` starts with the program's name. The window system's own options (-platform,
    // -display, -style and the like) are accepted and left for the application object to take.
    [[nodiscard]] static Reading read(const QStringList& arguments);
    [[nodiscard]] static Reading read(int argc, char** argv);
};

// The outcome of reading the arguments: either the options to run with, or the exit code of a run
// that ended on the terminal (0 after --help or --version; 2 after a usage error, which is printed
// on stderr with a hint to --help).
struct CommandLine::Reading {
    std::optional<CommandLine> run;
    int exitCode = 0;
};
