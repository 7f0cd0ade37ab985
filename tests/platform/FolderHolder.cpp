// Helper process of SingleInstanceTest: holds a data folder as velk does, and ends as velk ends
// after a game, slowly, so that the test can start velk while it is ending.
//
//   FolderHolder <data folder>
//
// Prints "holding" once it holds the folder and answers later starts. A line "quit" on its standard
// input ends its event loop; it then prints "ending" and keeps the folder, as the rest of an ending
// does, until a line "end" arrives.
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: FolderHolder <data folder>\n");
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.isPrimary())
        return 3;
    std::printf("holding\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit")
            QCoreApplication::quit();
    });
    QCoreApplication::exec();
    std::printf("ending\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line) && line != "end";) { }
    return 0;
}
