// What the desktop tests share: a window in a scratch directory, typing its keys, and
// reading and writing files there.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "main_window.hpp"

namespace skarnel::desktop::testing {

inline constexpr char kKey[] = "Correct horse 42!";
inline constexpr char kOtherKey[] = "Battery staple 17?";

class WindowFixture {
 public:
  WindowFixture();

  MainWindow& window() { return *window_; }
  // Types `key` into the key field and, when `repeat` is set, into the field below it.
  void typeKeys(const QString& key, const QString& repeat = QString());
  QString path(const QString& name) const { return dir_.filePath(name); }
  void write(const QString& name, const QByteArray& bytes) const;
  QByteArray read(const QString& name) const;
  // The names in the scratch directory, sorted.
  QStringList names() const;
  // Drops `names` (in the scratch directory) on the window, as a file manager would.
  void drop(const QStringList& names);
  // Answers every question about a taken name with `answer`.
  void answerConflicts(Conflict answer);
  int conflictsAsked() const { return conflicts_asked_; }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<MainWindow> window_;
  int conflicts_asked_ = 0;
};

// Bytes that compress a little, like most files: `size` of them.
QByteArray SampleBytes(qsizetype size);

}  // namespace skarnel::desktop::testing
