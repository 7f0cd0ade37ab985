#pragma once

#include <QString>

#include <functional>

// The program's console: plain text lines on the standard output, whole lines even when
// several threads print at once. Tests may catch the lines instead.
namespace Console {

void print(const QString& line);

// Sends every printed line to `sink` instead of the standard output; an empty function restores it.
void setSink(std::function<void(const QString& line)> sink);

}
