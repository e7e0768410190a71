// The window without a mouse and with a screen reader: every input has a name to be read
// out, and Tab walks from the keys to the text and its actions in reading order.
#include <QAccessible>
#include <QTest>

#include "window_fixture.hpp"

using namespace skarnel::desktop;
using namespace skarnel::desktop::testing;

class KeyboardTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void everyInputHasAName() {
    WindowFixture f;
    for (const int tab : {0, 1}) {
      f.window().tabs()->setCurrentIndex(tab);
      for (QWidget* widget : f.window().findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                 qPrintable(QString("%1 has no name").arg(widget->metaObject()->className())));
      }
    }
  }

  void tabWalksInReadingOrder() {
    WindowFixture f;
    f.window().tabs()->setCurrentIndex(0);
    f.window().keyPanel()->keyField()->edit()->setFocus();
    QStringList walked;
    for (int i = 0; i < 12; ++i) {
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus);
      walked.append(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name));
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    const QStringList expected = {
        "Key",          "Show key",        "Key again",       "Show key again",
        "Second key",   "Show second key", "Text or message", "Encrypt text",
        "Decrypt text", "Paste",           "Result"};
    qsizetype at = 0;
    for (const QString& name : walked) {
      if (at < expected.size() && name == expected[at]) ++at;
    }
    QVERIFY2(at == expected.size(), qPrintable(walked.join(", ")));
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
