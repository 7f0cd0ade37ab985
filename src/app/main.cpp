/*
 * Starts the application with a factory that creates its delegate.
 */
#include "app/AppDelegate.h"
#include "app/Application.h"

int main(int argc, char** argv)
{
    return applicationMain(argc, argv, [] { return new AppDelegate; });
}
