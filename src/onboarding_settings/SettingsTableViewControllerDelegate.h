#pragma once

// The rows of the settings table that lead away from it.
class SettingsTableViewControllerDelegate {
public:
    virtual ~SettingsTableViewControllerDelegate() = default;
    virtual void showThemes() = 0;
    virtual void openWriteReview() = 0;
    virtual void showApps() = 0;
    virtual void contactSupport() = 0;
};
