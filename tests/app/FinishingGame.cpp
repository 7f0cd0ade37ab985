// Helper process of FinishedGameStoredOnceTest: plays a one-question learning day on the real game
// screen (virtual clock, recording sampler), answers it wrong and stops half a second later, in the
// gap before the summary opens. Its results go to the data folder given as the first argument.
//
//   FinishingGame <data folder> wait    prints "in the gap" and waits to be ended by a signal
//   FinishingGame <data folder> close   closes the window and lets the program end
#include "../training/GameFixture.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: FinishingGame <data folder> wait|close\n");
        return 2;
    }
    GameFixture f;
    // The fixture's own data folder is let go for the one the test reads.
    qputenv("VELK_DATA_DIR", arguments[1].toUtf8());
    f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 1, 4.0));
    while (f.sampler->noteOns.empty())
        f.advance(0.05);
    f.clickAnswer(f.wrongAnswer());
    f.advance(0.5);
    std::printf("in the gap\n");
    std::fflush(stdout);
    if (arguments[2] == QLatin1String("close")) {
        f.window.close();
        QCoreApplication::processEvents();
        return 0;
    }
    for (;;)
        ::pause();
}
