#pragma once
#include <QString>

// "О программе": the program's name, version, build and the Qt it runs on,
// one item a line.
QString aboutText();
