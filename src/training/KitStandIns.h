/*
 * Ties delayed work and notification observers to an owner's lifetime through QPointer guards, so
 * nothing runs once the owner is destroyed. It also spells small integers out in English words,
 * with a title-cased variant.
 */
#pragma once

// Temporary stand-ins for kit pieces that are being built elsewhere; this file goes once they land.

#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

inline Scheduler::Id delay(double seconds, const QObject* owner, Scheduler::Task closure)
{
    // The guard turns null when the owner is destroyed, so a closure scheduled for a screen that
    // has gone is dropped when its time comes.
    QPointer<const QObject> guard(owner);
    return Scheduler::main().after(seconds, [guard, closure = std::move(closure)] {
        if (guard)
            closure();
    });
}

inline NotificationCenter::Token addMainQueueObserverStandIn(
    const QString& name, const QObject* owner, NotificationCenter::Observer observer)
{
    // The guard is checked again when the main-queue hop runs, because the owner may be destroyed
    // between the notification and the hop.
    auto guard = std::make_shared<QPointer<const QObject>>(owner);
    const auto token = NotificationCenter::defaultCenter().addObserver(name, [guard, observer](const Notification& n) {
        DispatchQueue::main([guard, observer, n] {
            if (*guard)
                observer(n);
        });
    });
    // Removes the observer when the owner is destroyed, so later notifications no longer reach it.
    QObject::connect(
        owner, &QObject::destroyed, [token] { NotificationCenter::defaultCenter().removeObserver(token); });
    return token;
}

inline QString spellOut(int number)
{
    static const QStringList ones { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
        "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen" };
    static const QStringList tens { "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty",
        "ninety" };
    if (number < 0)
        return "minus " + spellOut(-number);
    if (number < 20)
        return ones.at(number);
    // 42 gives "forty" plus "-two", 30 gives just "thirty", and numbers of 100 and above come back
    // as digits.
    if (number < 100)
        return tens.at(number / 10) + (number % 10 ? "-" + ones.at(number % 10) : QString());
    return QString::number(number);
}

inline QString spellOutCapitalized(int number)
{
    QString words = spellOut(number);
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Uppercases the first letter and each letter after a space or a hyphen: "minus forty-two"
        // becomes "Minus Forty-Two".
        if (i == 0 || words.at(i - 1) == ' ' || words.at(i - 1) == '-')
            words[i] = words.at(i).toUpper();
    }
    return words;
}
