// What to do when an output's name is taken. The window asks; a test answers.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace skarnel::desktop {

enum class Conflict { kReplace, kKeepBoth, kSkip };

// `output` is the name that is taken; `can_replace` is false when it is the source itself.
using AskConflict = std::function<Conflict(const QString& output, bool can_replace)>;

// Asks with a dialog over `parent`: Replace, Keep both or Skip (Escape skips).
Conflict AskWithDialog(QWidget* parent, const QString& output, bool can_replace);

}  // namespace skarnel::desktop
