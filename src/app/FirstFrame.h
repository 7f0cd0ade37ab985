#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

// The moment a window's first frame is on the screen. Start-up work that the first frame does not
// need (the data and cloud managers, the audio route, the window icon) waits for it, so that the
// window shows as early as it can; a window that is not shown soon (started hidden or minimised)
// holds that work back for half a second at most.
class FirstFrame final : public QObject {
    Q_OBJECT

public:
    // How long start-up work waits for a first frame that does not come.
    static constexpr double longestWait = 0.5;

    // Runs `step` on the main thread once `window` has handed its first frame to the window system
    // (or `longestWait` has passed without one), at once when that moment has passed already. Steps
    // run in the order they were given; one whose `context` (never null) has gone does nothing.
    static void after(QWidget* window, const QObject* context, std::function<void()> step);

    [[nodiscard]] static bool hasPassed(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstFrame(QWidget* window);
    void reached();

    struct Step {
        QPointer<const QObject> context;
        std::function<void()> run;
    };

    QWidget* window_;
    bool passed_ = false;
    std::vector<Step> steps_;
};
