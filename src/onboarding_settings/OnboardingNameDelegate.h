#pragma once

#include <QString>

// Where the name page hands the texts the user types.
class OnboardingNameDelegate {
public:
    virtual ~OnboardingNameDelegate() = default;
    virtual void nameEntered(const QString& name) = 0;
    virtual void emailEntered(const QString& email) = 0;
};
