// The host hooks as the window makes them real: Cancel during a long file, the progress
// bar, the inputs held off during yields, the busy cursor, the mouse feeding the entropy
// pool, and the keys wiped when the window closes.
#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "window_fixture.hpp"

using namespace skarnel::desktop;
using namespace skarnel::desktop::testing;

namespace {

// Long enough for many poll steps.
constexpr qsizetype kLongFile = 3 * 1024 * 1024;

// Encrypts `name` through the window and removes it, leaving its .zqk.
void EncryptAndRemove(WindowFixture& f, const QString& name) {
  f.window().openFiles({f.path(name)});
  QTest::mouseClick(f.window().processButton(), Qt::LeftButton);
  QVERIFY(QFile::remove(f.path(name)));
  f.window().fileList()->clear();
}

}  // namespace

class RunTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cancelWritesNothing_data() {
    QTest::addColumn<bool>("encrypting");
    QTest::addColumn<QString>("details");
    QTest::newRow("encrypting") << true << "Encoding has been aborted by user";
    QTest::newRow("decrypting") << false << "Decoding has been aborted by user";
  }

  // Cancel during the first of two files: neither is written, both show as cancelled (not
  // failed) and stay on the list, and the bar starts again from nothing.
  void cancelWritesNothing() {
    QFETCH(bool, encrypting);
    QFETCH(QString, details);
    WindowFixture f;
    MainWindow& window = f.window();
    f.write("long.bin", SampleBytes(kLongFile));
    f.write("next.txt", "the second file");
    f.typeKeys(kKey, kKey);
    if (!encrypting) EncryptAndRemove(f, "long.bin");
    const QStringList before = f.names();

    // The user clicks Cancel once the bar has moved; the click is an event like any
    // other, handled at the operation's next yield.
    struct Seen {
      bool inputs_enabled = true;
      bool cancel_enabled = false;
      bool busy_cursor = false;
      QString status;
    } seen;
    bool clicked = false;
    connect(window.progress(), &QProgressBar::valueChanged, this, [&](int value) {
      if (clicked || value == 0) return;
      clicked = true;
      QMetaObject::invokeMethod(
          window.cancelButton(),
          [&] {
            seen = {window.keyPanel()->isEnabled() || window.tabs()->isEnabled(),
                    window.cancelButton()->isEnabled(), QApplication::overrideCursor() != nullptr,
                    window.messageBar()->text()};
            QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
          },
          Qt::QueuedConnection);
    });
    window.openFiles({f.path(encrypting ? "long.bin" : "long.zqk"), f.path("next.txt")});
    QTest::mouseClick(window.processButton(), Qt::LeftButton);

    QVERIFY(clicked);
    QVERIFY(!seen.inputs_enabled);
    QVERIFY(seen.cancel_enabled);
    // The status line follows the run.
    QCOMPARE(seen.status,
             QString("Running 1 of 2: %1 (%2)…")
                 .arg(encrypting ? "long.bin" : "long.zqk", encrypting ? "encrypt" : "decrypt"));
    const auto* first = window.fileList()->topLevelItem(0);
    const auto* second = window.fileList()->topLevelItem(1);
    QCOMPARE(first->text(FileList::kResult), "Cancelled: nothing written");
    QCOMPARE(first->toolTip(FileList::kResult), "Cancelled: nothing written\n" + details);
    QCOMPARE(second->text(FileList::kResult), "Not started: the run was cancelled");
    for (const auto* row : {first, second}) {
      QCOMPARE(FileList::resultOf(row), FileOutcome::Result::kCancelled);
    }
    QCOMPARE(window.messageBar()->kind(), MessageBar::Kind::kWarning);
    QCOMPARE(window.messageBar()->text(),
             "Cancelled: 0 of 2 files done; the others stay on the list.");
    QCOMPARE(window.progress()->value(), 0);
    QCOMPARE(f.names(), before);
    // The window is back as it was: inputs on, Cancel off, the pointer restored.
    QVERIFY(window.keyPanel()->isEnabled());
    QVERIFY(!window.cancelButton()->isEnabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(window.fileList()->pendingRows().size(), 2);
  }

  // A run started from the Texts tab (Ctrl+R) shows its results on the Files tab.
  void fileResultsShowOnTheFilesTab() {
    WindowFixture f;
    f.write("a.txt", "some text");
    f.window().openFiles({f.path("a.txt")});
    f.typeKeys(kKey, kKey);
    f.window().tabs()->setCurrentIndex(0);
    QTest::keyClick(&f.window(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(f.window().tabs()->currentWidget(), f.window().fileList()->parentWidget());
    QCOMPARE(FileList::resultOf(f.window().fileList()->topLevelItem(0)),
             FileOutcome::Result::kWritten);
  }

  // The component reports decryption from 0 to 50, then decompression from 45, and a 0 at
  // the end of each operation: the bar shows none of that going back.
  void progressNeverGoesBack_data() {
    QTest::addColumn<QStringList>("files");
    QTest::newRow("one file to encrypt") << QStringList{"long.bin"};
    QTest::newRow("one file to decrypt") << QStringList{"long.zqk"};
    QTest::newRow("three files") << QStringList{"long.zqk", "short.txt", "other.bin"};
  }

  void progressNeverGoesBack() {
    QFETCH(QStringList, files);
    WindowFixture f;
    f.typeKeys(kKey, kKey);
    f.write("long.bin", SampleBytes(kLongFile));
    if (files.contains("long.zqk")) EncryptAndRemove(f, "long.bin");
    f.write("short.txt", "short");
    f.write("other.bin", SampleBytes(kLongFile / 3));

    QSignalSpy values(f.window().progress(), &QProgressBar::valueChanged);
    QStringList texts;
    connect(f.window().progress(), &QProgressBar::valueChanged, this,
            [&] { texts.append(f.window().progress()->text()); });
    QStringList paths;
    for (const QString& name : files) paths.append(f.path(name));
    f.window().openFiles(paths);
    QTest::mouseClick(f.window().processButton(), Qt::LeftButton);
    QCOMPARE(f.window().fileList()->pendingRows().size(), 0);

    QVERIFY(values.size() > 10);
    int last = 0;
    for (const QList<QVariant>& value : values) {
      QVERIFY2(value.at(0).toInt() >= last, "the bar went back");
      last = value.at(0).toInt();
    }
    QCOMPARE(last, f.window().progress()->maximum());
    QCOMPARE(f.window().progress()->maximum(), 100 * files.size());

    // The bar names the file it is on, with the speed and, but for the last, the time left.
    for (const QString& name : files) {
      const auto on = texts.filter(QRegularExpression("^" + QRegularExpression::escape(name) +
                                                      R"(: \d+% · [\d.]+ [kMG]?B/s)"));
      QVERIFY2(!on.isEmpty(), qPrintable(name));
    }
    QVERIFY(texts.filter(" left").size() > 0);
    QVERIFY(f.window().progress()->text().startsWith("Done · "));
  }

  void timeLeftInWords_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("words");
    QTest::newRow("under a second") << 0.2 << "about 1 s left";
    QTest::newRow("seconds") << 59.4 << "about 59 s left";
    QTest::newRow("minutes") << 125.0 << "about 2 min 5 s left";
    QTest::newRow("hours") << 7300.0 << "about 2 h 1 min left";
  }

  void timeLeftInWords() {
    QFETCH(double, seconds);
    QFETCH(QString, words);
    QCOMPARE(DescribeTimeLeft(seconds), words);
  }

  void mouseFeedsTheEntropyPool() {
    WindowFixture f;
    QWidget* over = f.window().textPane()->inputEdit()->viewport();
    const int before = f.window().entropyFeed()->pointsFed();
    QTest::mouseMove(over, QPoint(10, 10));
    QTest::mouseMove(over, QPoint(30, 25));
    QVERIFY(f.window().entropyFeed()->pointsFed() >= before + 2);
  }

  void closingDuringARunCancelsItAndWipesTheKeys() {
    WindowFixture f;
    MainWindow& window = f.window();
    f.write("long.bin", SampleBytes(kLongFile));
    f.typeKeys(kKey, kKey);
    bool closed = false;
    connect(window.progress(), &QProgressBar::valueChanged, this, [&](int value) {
      if (closed || value == 0) return;
      closed = true;
      QMetaObject::invokeMethod(
          &window, [&] { window.close(); }, Qt::QueuedConnection);
    });
    window.openFiles({f.path("long.bin")});
    QTest::mouseClick(window.processButton(), Qt::LeftButton);
    QVERIFY(closed);
    QCOMPARE(window.fileList()->topLevelItem(0)->text(FileList::kResult),
             "Cancelled: nothing written");
    QCOMPARE(f.names(), QStringList({"long.bin"}));
    QVERIFY(!window.isVisible());
    QVERIFY(window.keyPanel()->keyField()->edit()->text().isEmpty());
    QVERIFY(window.keyPanel()->repeatField()->edit()->text().isEmpty());
  }
};

QTEST_MAIN(RunTest)
#include "run_test.moc"
