/*
 * Holds, per name, tables of screen, segue and tab factories that registrations fill and the
 * instantiate methods call, setting this storyboard on each new screen. named makes a storyboard
 * on first request and never removes it, so the references it returns stay valid.
 */
#include "ui_kit/Storyboard.h"

#include "platform/Bundle.h"
#include "ui_kit/ViewController.h"

#include <memory>

Storyboard& Storyboard::named(const QString& name)
{
    static std::map<QString, std::unique_ptr<Storyboard>> storyboards;
    auto& entry = storyboards[name];
    if (!entry)
        entry.reset(new Storyboard(name));
    return *entry;
}

Storyboard::Storyboard(QString name)
    : name_(std::move(name))
{
}

void Storyboard::registerViewController(const QString& identifier, Factory factory)
{
    // insert replaces an existing entry, so a later registration of the same identifier wins.
    screens_.insert(identifier, std::move(factory));
}

bool Storyboard::hasViewController(const QString& identifier) const { return screens_.contains(identifier); }

ViewController* Storyboard::instantiateViewController(const QString& identifier)
{
    const auto found = screens_.constFind(identifier);
    if (found == screens_.constEnd())
        installationError(QStringLiteral("storyboard \"%1\" has no screen \"%2\"").arg(name_, identifier));
    ViewController* screen = (*found)();
    screen->setStoryboard(this, identifier);
    return screen;
}

void Storyboard::registerSegue(const QString& identifier, Factory destination, SegueKind kind)
{
    segues_.insert(identifier, Segue { std::move(destination), kind });
}

bool Storyboard::hasSegue(const QString& identifier) const { return segues_.contains(identifier); }

Storyboard::SegueKind Storyboard::segueKind(const QString& identifier) const
{
    // An unknown identifier reads as presentModally.
    return segues_.value(identifier, Segue { {}, SegueKind::presentModally }).kind;
}

ViewController* Storyboard::instantiateSegueDestination(const QString& identifier)
{
    const auto found = segues_.constFind(identifier);
    if (found == segues_.constEnd())
        installationError(QStringLiteral("storyboard \"%1\" has no segue \"%2\"").arg(name_, identifier));
    ViewController* screen = found->destination();
    // Unlike instantiateViewController, no identifier is passed on.
    screen->setStoryboard(this);
    return screen;
}

void Storyboard::registerTab(int position, Factory factory) { tabs_[position] = std::move(factory); }

ViewController* Storyboard::instantiateTab(int position)
{
    // at throws std::out_of_range for an unregistered position; hasTab tells beforehand.
    ViewController* screen = tabs_.at(position)();
    screen->setStoryboard(this);
    return screen;
}

StoryboardRegistration::StoryboardRegistration(const std::function<void(Storyboard&)>& registration)
{
    // named's function-local map is built on its first call, so static registration objects in any
    // file find it ready.
    registration(Storyboard::named(QStringLiteral("Main")));
}
