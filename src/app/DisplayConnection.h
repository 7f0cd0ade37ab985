#pragma once

#include <QtGlobal>

// Watches the application object connect to the window system. Where no display can be reached, Qt
// would print several lines about its plugins and abort; the program ends instead with one line on
// stderr that says what is missing, and exit status 1. Qt's messages of a connection that works are
// passed on unchanged once it stands.
class DisplayConnection final {
public:
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The application object exists: its messages go where they went before.
    void established();

private:
    QtMessageHandler previous_;
    bool watching_ = true;
};
