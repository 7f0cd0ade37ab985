#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <map>

class Storyboard;
class ViewController;

// One transition between two screens, handed to the source's prepare() before it happens.
class StoryboardSegue final {
public:
    StoryboardSegue(QString identifier, ViewController* source, ViewController* destination)
        : identifier_(std::move(identifier))
        , source_(source)
        , destination_(destination)
    {
    }

    [[nodiscard]] const QString& identifier() const { return identifier_; }
    [[nodiscard]] ViewController* source() const { return source_; }
    [[nodiscard]] ViewController* destination() const { return destination_; }

private:
    QString identifier_;
    ViewController* source_;
    ViewController* destination_;
};

// The screens of the program and the segues between them, by identifier. Each feature registers
// the screens it owns (see StoryboardRegistration); nothing here knows the screens.
class Storyboard final {
public:
    using Factory = std::function<ViewController*()>;
    enum class SegueKind { presentModally, embed };

    // The storyboard of that name ("Main").
    static Storyboard& named(const QString& name);

    [[nodiscard]] const QString& name() const { return name_; }

    void registerViewController(const QString& identifier, Factory factory);
    [[nodiscard]] bool hasViewController(const QString& identifier) const;
    // A new screen of that identifier; an identifier nobody registered is a broken installation.
    [[nodiscard]] ViewController* instantiateViewController(const QString& identifier);

    void registerSegue(const QString& identifier, Factory destination, SegueKind kind = SegueKind::presentModally);
    [[nodiscard]] bool hasSegue(const QString& identifier) const;
    [[nodiscard]] SegueKind segueKind(const QString& identifier) const;
    // The destination of the segue; an unknown identifier is a broken installation.
    [[nodiscard]] ViewController* instantiateSegueDestination(const QString& identifier);

    // The screens of the main screen's tabs, by position from the left.
    void registerTab(int position, Factory factory);
    [[nodiscard]] bool hasTab(int position) const { return tabs_.count(position) != 0; }
    [[nodiscard]] ViewController* instantiateTab(int position);

private:
    explicit Storyboard(QString name);

    struct Segue {
        Factory destination;
        SegueKind kind;
    };
    QString name_;
    QMap<QString, Factory> screens_;
    QMap<QString, Segue> segues_;
    std::map<int, Factory> tabs_;
};

// Registers a feature's screens, segues and tabs with the storyboard "Main" while the program starts:
//
//     static const StoryboardRegistration registration([](Storyboard& main) {
//         main.registerSegue("modeToDay", [] { return new SelectDayViewController; });
//     });
//
// A program linking the feature's library must keep the object (the app links screen libraries
// whole); a test can call the same registrations itself.
struct StoryboardRegistration final {
    explicit StoryboardRegistration(const std::function<void(Storyboard&)>& registration);
};
