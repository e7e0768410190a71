/*
 * Puts a real main window on screen and drives it with synthetic key, drag and drop events, while
 * test files live in a scratch directory. The constructor waits until the window is active before
 * installing the default answer to name conflicts, so typing starts on an active window. File
 * names passed to the methods are resolved against the scratch directory, which lets a test write
 * a file, drop it and read the result by bare name.
 */
#include "window_fixture.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace skarnel::desktop::testing {

WindowFixture::WindowFixture() : window_(std::make_unique<MainWindow>()) {
  window_->show();
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  answerConflicts(Conflict::kSkip);
}

namespace {

// Typed key by key where the test library can (ASCII), else inserted as an input method
// would.
void Type(QLineEdit* edit, const QString& text) {
  // Clearing first lets a test type a second key on the same window without it being appended to
  // the first.
  edit->clear();
  const bool ascii =
      std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
  if (ascii) {
    QTest::keyClicks(edit, text);
  } else {
    edit->insert(text);
  }
}

}  // namespace

void WindowFixture::typeKeys(const QString& key, const QString& repeat) {
  Type(window_->keyPanel()->keyField()->edit(), key);
  // The default `repeat` is a null string: it passes the ASCII check, types nothing and leaves the
  // second field cleared.
  Type(window_->keyPanel()->repeatField()->edit(), repeat);
}

void WindowFixture::write(const QString& name, const QByteArray& bytes) const {
  QFile file(path(name));
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray WindowFixture::read(const QString& name) const {
  QFile file(path(name));
  // A file that can't be opened reads as empty bytes, just as an empty file does; names() tells
  // the two apart.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

QStringList WindowFixture::names() const {
  return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void WindowFixture::drop(const QStringList& names) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& name : names) urls.append(QUrl::fromLocalFile(path(name)));
  data.setUrls(urls);
  const QPointF centre = window_->rect().center();
  // A drag must be accepted on entering before the drop is sent, the order in which Qt delivers a
  // real drag.
  QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window_.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window_.get(), &drop);
  QVERIFY(drop.isAccepted());
}

void WindowFixture::answerConflicts(Conflict answer) {
  window_->setAskConflict([this, answer](const QString&, bool can_replace) {
    ++conflicts_asked_;
    // Where replacing isn't possible, kReplace falls back to kSkip. The question is counted before
    // that choice, so both outcomes raise conflictsAsked().
    return answer == Conflict::kReplace && !can_replace ? Conflict::kSkip : answer;
  });
}

QByteArray SampleBytes(qsizetype size) {
  QByteArray bytes;
  bytes.reserve(size);
  // The fixed seed gives the same bytes on each run. Of the 40 values of `word`, 26 give a letter,
  // 4 a space and 10 a byte taken from other bits of the state, so about a quarter of the bytes
  // can have any value.
  quint32 state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    const int word = static_cast<int>((state >> 16) % 40);
    bytes.append(word < 26 ? char('a' + word) : word < 30 ? ' ' : char(state >> 8));
  }
  return bytes;
}

}  // namespace skarnel::desktop::testing
