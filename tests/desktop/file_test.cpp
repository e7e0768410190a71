// Files through the window: dropped or opened, each encrypted or decrypted by its kind,
// named as the tool names them, never replacing a file unasked, and the MIME type that
// brings encrypted files to the program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMimeDatabase>
#include <QTest>

#include "common/naming_cases.hpp"
#include "skarnel/status.hpp"
#include "window_fixture.hpp"

using namespace skarnel::desktop;
using namespace skarnel::desktop::testing;

// Every test builds its own WindowFixture, trickyNames one per case, so files and the count of
// conflicts start fresh. Qt Test runs the private slots; one ending in _data fills the table whose
// rows feed the slot of the same name. A failed QCOMPARE or QVERIFY only returns from the function
// it stands in.
class FileTest : public QObject {
  Q_OBJECT

 private:
  // The row must exist, as topLevelItem gives null for one that does not.
  static QString ResultOf(WindowFixture& f, int row) {
    return f.window().fileList()->topLevelItem(row)->text(FileList::kResult);
  }

  // Callers read the results straight after this, so the whole run has to finish within the click.
  static void Process(WindowFixture& f) {
    QTest::mouseClick(f.window().processButton(), Qt::LeftButton);
  }

 private Q_SLOTS:
  void roundTrip() {
    WindowFixture f;
    const QByteArray content = SampleBytes(300000);
    f.write("Report.TXT", content);
    f.window().openFiles({f.path("Report.TXT")});
    f.typeKeys(kKey, kKey);
    Process(f);
    QCOMPARE(ResultOf(f, 0), "Encrypted to Report.zqk");
    QCOMPARE(f.names(), QStringList({"Report.TXT", "Report.zqk"}));
    // The banner's \xA9 is a single byte, not UTF-8, so the file is compared as raw bytes.
    QVERIFY(f.read("Report.zqk").startsWith("= ZQK KESMO v1.0.3 \xA9 VORSAN ="));

    // Opened as a file manager opens it, the file is ready to decrypt with the key and Enter.
    MainWindow& window = f.window();
    window.fileList()->clear();
    // With the original gone, the text read back below can only come from the decryption.
    QVERIFY(QFile::remove(f.path("Report.TXT")));
    window.openFiles({f.path("Report.zqk")});
    QCOMPARE(window.fileList()->topLevelItem(0)->text(FileList::kAction), "decrypt");
    QVERIFY(window.keyPanel()->keyField()->edit()->hasFocus());
    f.typeKeys(kKey);
    QTest::keyClick(window.keyPanel()->keyField()->edit(), Qt::Key_Return);
    // The extension comes back in lower case although the source was Report.TXT.
    QCOMPARE(ResultOf(f, 0), "Decrypted to Report.txt");
    QCOMPARE(f.read("Report.txt"), content);
    QCOMPARE(f.conflictsAsked(), 0);
  }

  void dropOfSeveralFiles() {
    WindowFixture f;
    f.write("a.txt", "first file");
    f.write("b.md", SampleBytes(70000));
    f.write("empty.txt", "");
    f.write("fake.zqk", "not encrypted at all, only named so");
    // The third file fails and the fourth is still tried: one failure does not end the run.
    f.drop({"a.txt", "b.md", "empty.txt", "fake.zqk"});
    QCOMPARE(f.window().fileList()->topLevelItemCount(), 4);
    QCOMPARE(f.window().tabs()->currentWidget(), f.window().fileList()->parentWidget());
    f.typeKeys(kKey, kKey);
    Process(f);
    QCOMPARE(ResultOf(f, 0), "Encrypted to a.zqk");
    QCOMPARE(ResultOf(f, 1), "Encrypted to b.zqk");
    QCOMPARE(ResultOf(f, 2), "Cannot process empty file (Error 6)");
    QCOMPARE(ResultOf(f, 3),
             "The file is named .zqk but is not an encrypted file of this version.");
    // The two failed files leave no output behind, so four inputs make six names.
    QCOMPARE(f.names(), QStringList({"a.txt", "a.zqk", "b.md", "b.zqk", "empty.txt", "fake.zqk"}));
    QCOMPARE(f.window().messageBar()->kind(), MessageBar::Kind::kError);
    QVERIFY(f.window().messageBar()->text().startsWith("2 of 4 files failed"));
  }

  void wrongKeyInPlainWords() {
    WindowFixture f;
    f.write("a.txt", SampleBytes(20000));
    f.window().openFiles({f.path("a.txt")});
    f.typeKeys(kKey, kKey);
    Process(f);
    QVERIFY(QFile::remove(f.path("a.txt")));
    // The list is not cleared, so a.txt keeps row 0 and a.zqk is row 1 in the checks below.
    f.window().openFiles({f.path("a.zqk")});
    f.typeKeys(kOtherKey);
    Process(f);
    // Plain words first, as the tool says them; the component's own words on demand.
    QCOMPARE(ResultOf(f, 1), "Wrong key or PCC, or the file is damaged.");
    QCOMPARE(f.window().fileList()->topLevelItem(1)->toolTip(FileList::kResult),
             "Wrong key or PCC, or the file is damaged.\nFailed decoding the file (Error 23)");
    MessageBar* bar = f.window().messageBar();
    QCOMPARE(bar->kind(), MessageBar::Kind::kError);
    QCOMPARE(bar->text(), "a.zqk: Wrong key or PCC, or the file is damaged.");
    QCOMPARE(bar->details(), "Failed decoding the file (Error 23)");
    QVERIFY(bar->detailsToggle()->isVisible());
    QVERIFY(!bar->detailsShown());
    QTest::mouseClick(bar->detailsToggle(), Qt::LeftButton);
    QVERIFY(bar->detailsShown());
    // No a.txt appears: a failed decryption writes nothing.
    QCOMPARE(f.names(), QStringList({"a.zqk"}));
  }

  // The table of tricky names that every host names and refuses alike; a taken name is
  // asked about, and skipped here.
  void trickyNames() {
    using skarnel::naming_cases::Kind;
    for (const skarnel::naming_cases::Case& c : skarnel::naming_cases::kCases) {
      // A fresh fixture per case keeps the files of one case from counting as taken names in the
      // next.
      WindowFixture f;
      const QString name = QString::fromUtf8(c.name);
      const auto bytes = skarnel::naming_cases::FileBytes(c, QString(kKey).toStdU16String());
      f.write(name, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size())));
      // A case without an output name holds null here, which becomes an empty string.
      const QString output = QString::fromUtf8(c.output ? c.output : "");
      // Where the output would have the source's own name, the source already takes it, and
      // writing here would overwrite the input.
      if (c.taken && output != name) f.write(output, skarnel::naming_cases::kTakenContent);
      f.window().openFiles({f.path(name)});
      f.typeKeys(kKey, kKey);
      Process(f);
      const QString result = ResultOf(f, 0);
      if (c.status != 0) {
        // The component's words are always at hand, after the plain ones where there are any.
        QVERIFY2(f.window()
                     .fileList()
                     ->topLevelItem(0)
                     ->toolTip(FileList::kResult)
                     .endsWith(QString::fromStdU16String(*skarnel::StatusMessage(c.status))),
                 c.name);
      } else if (c.taken) {
        QCOMPARE(f.conflictsAsked(), 1);
        QCOMPARE(result, "Skipped: " + output + " exists");
      } else {
        QCOMPARE(result, (c.kind == Kind::kPlain ? "Encrypted to " : "Decrypted to ") + output);
        QVERIFY2(f.names().contains(name), c.name);
        QByteArray content = f.read(output);
        // A decrypted output is compared as it is; an encrypted one is first decrypted in this
        // vector by the component itself, so both directions end in the same check.
        std::vector<std::uint8_t> plain(content.begin(), content.end());
        if (c.kind == Kind::kPlain) {
          skarnel::String extension;
          QCOMPARE(skarnel::clsDecryption().DecryptContent(
                       plain, extension, QString(kKey).toStdU16String(), skarnel::String()),
                   0);
        }
        QVERIFY2(plain == skarnel::naming_cases::PlainContent(), c.name);
      }
    }
  }

  // An output name that is taken: the user's answer decides, in both directions.
  void takenName_data() {
    QTest::addColumn<bool>("encrypting");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("taken_after");
    // Must stay the same bytes as takenName writes to the taken file, as skip and keep both expect
    // them untouched.
    const QByteArray old("the file that was there");
    // Two directions with three answers make six rows.
    for (const bool encrypting : {true, false}) {
      const char* direction = encrypting ? "encrypting, " : "decrypting, ";
      const QString verb = encrypting ? "Encrypted" : "Decrypted";
      const QString taken = encrypting ? "a.zqk" : "a.txt";
      const QString kept = encrypting ? "a (2).zqk" : "a (2).txt";
      const QString source = encrypting ? "a.txt" : "a.zqk";
      QStringList both = {source, taken, kept};
      // The fixture's names are compared in sorted order, and the position of the kept copy
      // depends on the direction: "a (2).txt" sorts before "a.zqk".
      both.sort();
      QStringList one = {source, taken};
      one.sort();
      QTest::newRow(QByteArray(direction) + "skip")
          << encrypting << int(Conflict::kSkip) << "Skipped: " + taken + " exists" << one << old;
      QTest::newRow(QByteArray(direction) + "keep both")
          << encrypting << int(Conflict::kKeepBoth) << verb + " to " + kept << both << old;
      // The empty array stands for "no longer the old content"; takenName branches on it.
      QTest::newRow(QByteArray(direction) + "replace")
          << encrypting << int(Conflict::kReplace) << verb + " to " + taken << one << QByteArray();
    }
  }

  void takenName() {
    QFETCH(bool, encrypting);
    QFETCH(int, answer);
    QFETCH(QString, result);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, taken_after);
    WindowFixture f;
    const QByteArray content = SampleBytes(40000);
    f.write("a.txt", content);
    f.typeKeys(kKey, kKey);
    // To decrypt, a.zqk must first be made from a.txt. That run meets no taken name, so the single
    // conflict counted below belongs to the second run.
    if (!encrypting) {
      f.window().openFiles({f.path("a.txt")});
      Process(f);
      f.window().fileList()->clear();
    }
    const QByteArray old("the file that was there");
    // When decrypting, this overwrites the original a.txt, so the content can come back only out
    // of a.zqk.
    f.write(encrypting ? "a.zqk" : "a.txt", old);
    f.answerConflicts(Conflict(answer));
    f.window().openFiles({f.path(encrypting ? "a.txt" : "a.zqk")});
    Process(f);
    QCOMPARE(f.conflictsAsked(), 1);
    QCOMPARE(ResultOf(f, 0), result);
    QCOMPARE(f.names(), names);
    const QByteArray taken = f.read(encrypting ? "a.zqk" : "a.txt");
    // After a replace, decrypting must give the exact content; when encrypting, the test only asks
    // that the old bytes are gone.
    if (taken_after.isEmpty()) {
      QVERIFY(taken != old);
      if (!encrypting) QCOMPARE(taken, content);
    } else {
      QCOMPARE(taken, taken_after);
    }
  }

  void originalRemovedOnlyWhenAsked() {
    WindowFixture f;
    f.write("a.txt", "some text to keep safe");
    f.window().removeOriginalBox()->setChecked(true);
    f.window().openFiles({f.path("a.txt")});
    f.typeKeys(kKey, kKey);
    Process(f);
    QCOMPARE(ResultOf(f, 0), "Encrypted to a.zqk; the original removed");
    QCOMPARE(f.names(), QStringList({"a.zqk"}));
  }

  // A write to the source during the run whose modification time is set back afterwards:
  // the run writes nothing, and the source stays.
  void originalChangedDuringTheRunIsKept() {
    WindowFixture f;
    // Large enough for the progress bar to move while the run is still going, which is when the
    // handler below strikes.
    f.write("long.bin", SampleBytes(3 * 1024 * 1024));
    f.window().removeOriginalBox()->setChecked(true);
    f.typeKeys(kKey, kKey);
    const QByteArray source = QFile::encodeName(f.path("long.bin"));
    bool changed = false;
    connect(f.window().progress(), &QProgressBar::valueChanged, this, [&](int value) {
      // Acts once, at the first value above 0, when the run is under way.
      if (changed || value == 0) return;
      changed = true;
      struct stat before {};
      QCOMPARE(stat(source.constData(), &before), 0);
      // Opened without O_TRUNC, and seven bytes are overwritten at the start, so the size stays
      // the same.
      const int fd = open(source.constData(), O_WRONLY);
      QVERIFY(fd >= 0);
      QCOMPARE(pwrite(fd, "changed", 7, 0), 7);
      // Putting both times back hides the write from a check of size and modification time. The
      // status change time still moves on, as futimens cannot set it.
      const timespec times[2] = {before.st_atim, before.st_mtim};
      QCOMPARE(futimens(fd, times), 0);
      close(fd);
    });
    f.window().openFiles({f.path("long.bin")});
    Process(f);
    // Checks in the handler return only from the handler. This one makes sure the write took place
    // at all, as otherwise the result below would prove nothing.
    QVERIFY(changed);
    QCOMPARE(ResultOf(f, 0),
             "File error: the file changed while it was being read; nothing written (Error 12)");
    // The source stays even though removing originals is ticked, and no long.zqk is left.
    QCOMPARE(f.names(), QStringList({"long.bin"}));
  }

  // The MIME type a file manager reads: encrypted files by their banner whatever their
  // name, and by the name.
  void mimeType() {
    WindowFixture f;
    f.write("plain.txt", "hello");
    f.window().openFiles({f.path("plain.txt")});
    f.typeKeys(kKey, kKey);
    Process(f);
    // The new name says nothing about the type, so only the banner can identify this file;
    // named.zqk below is the reverse, with only its name to go by.
    QVERIFY(QFile::rename(f.path("plain.zqk"), f.path("renamed.dat")));
    f.write("named.zqk", "no banner");
    const QMimeDatabase mime;
    QCOMPARE(mime.mimeTypeForFile(f.path("renamed.dat")).name(), "application/x-zqk");
    QCOMPARE(mime.mimeTypeForFile(f.path("named.zqk")).name(), "application/x-zqk");
    // The source of the encrypted file must not match, or the type would be too broad.
    QVERIFY(mime.mimeTypeForFile(f.path("plain.txt")).name() != "application/x-zqk");
  }
};

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(FileTest)
#include "file_test.moc"
