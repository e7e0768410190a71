// What the Help menu says: the program and its version, and how to choose a key.
#pragma once

#include <QString>

namespace skarnel::desktop {

QString AboutText();
QString KeyAdviceText();

}  // namespace skarnel::desktop
