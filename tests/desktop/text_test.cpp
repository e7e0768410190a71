// Texts through the window: encrypted and decrypted by clicking its buttons, the statuses
// shown in plain words and the component's, the armour state shown as a text is typed, and
// the keys as the fields hand them on.
#include <unistd.h>

#include <QTest>

#include "skarnel/formats.hpp"
#include "window_fixture.hpp"

using namespace skarnel;
using namespace skarnel::desktop;
using namespace skarnel::desktop::testing;

class TextTest : public QObject {
  Q_OBJECT

 private:
  // Encrypts `text` under kKey through the widgets and returns the message shown.
  static QString Encrypt(WindowFixture& f, const QString& text) {
    f.typeKeys(kKey, kKey);
    f.window().textPane()->inputEdit()->setPlainText(text);
    QTest::mouseClick(f.window().textPane()->encryptButton(), Qt::LeftButton);
    return f.window().textPane()->resultEdit()->toPlainText();
  }

 private Q_SLOTS:
  void roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lines") << "Meet at the north gate.\nBring the folder."
                           << "";
    QTest::newRow("Windows-1252 letters") << u8"Café, façade, 5 €" << "";
    QTest::newRow("blanks around are not kept") << "  \tthe text\r\n\n"
                                                << "the text";
  }

  void roundTrip() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    WindowFixture f;
    const QString message = Encrypt(f, text);
    QCOMPARE(f.window().messageBar()->kind(), MessageBar::Kind::kSuccess);
    QVERIFY(!message.isEmpty());
    QVERIFY(!message.contains(text.trimmed()));

    // A user copies the message, pastes it and decrypts it with the key typed once.
    QTest::mouseClick(f.window().textPane()->copyButton(), Qt::LeftButton);
    f.window().textPane()->inputEdit()->clear();
    QTest::mouseClick(f.window().textPane()->pasteButton(), Qt::LeftButton);
    f.typeKeys(kKey);
    QTest::mouseClick(f.window().textPane()->decryptButton(), Qt::LeftButton);
    QCOMPARE(f.window().messageBar()->kind(), MessageBar::Kind::kSuccess);
    QCOMPARE(f.window().textPane()->resultEdit()->toPlainText(),
             expected.isEmpty() ? text : expected);
    // The component reports a text's decryption up to 50 only: the bar still ends full.
    QCOMPARE(f.window().progress()->value(), f.window().progress()->maximum());
  }

  // The message is armoured, and found again when a mail reply quotes it.
  void quotedInAReply() {
    WindowFixture f;
    const QString message = Encrypt(f, "Meet at the north gate.");
    QVERIFY(message.startsWith("--- BEGIN KESMO MESSAGE ---"));
    QString reply = "On Monday you wrote:\n";
    for (const QString& line : message.split('\n')) reply += "> " + line + "\n";
    reply += "\nThanks!\n";
    f.window().textPane()->inputEdit()->setPlainText(reply);
    QCOMPARE(int(f.window().textPane()->armour()), int(text_armour::kValid));
    f.typeKeys(kKey);
    QTest::mouseClick(f.window().textPane()->decryptButton(), Qt::LeftButton);
    QCOMPARE(f.window().messageBar()->kind(), MessageBar::Kind::kSuccess);
    QCOMPARE(f.window().textPane()->resultEdit()->toPlainText(),
             QString("Meet at the north gate."));
  }

  // What a user who gets the key wrong, or types a poor one, is told.
  void statusShown_data() {
    QTest::addColumn<QString>("decrypt_key");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("details");
    QTest::newRow("wrong key") << kOtherKey << "Wrong key or PCC, or the message is damaged."
                               << "Failed decoding the text (Error 33)";
    QTest::newRow("refused key") << "abab"
                                 << "A key needs at least 5 characters and must not be one "
                                    "block repeated."
                                 << "Key too small/is repeating (Error 3)";
  }

  void statusShown() {
    QFETCH(QString, decrypt_key);
    QFETCH(QString, plain);
    QFETCH(QString, details);
    WindowFixture f;
    const QString encrypted = Encrypt(f, "a secret");
    f.window().textPane()->inputEdit()->setPlainText(encrypted);
    f.typeKeys(decrypt_key);
    QTest::mouseClick(f.window().textPane()->decryptButton(), Qt::LeftButton);
    QCOMPARE(f.window().messageBar()->kind(), MessageBar::Kind::kError);
    QCOMPARE(f.window().messageBar()->text(), plain);
    QCOMPARE(f.window().messageBar()->details(), details);
    QVERIFY(f.window().textPane()->resultEdit()->toPlainText().isEmpty());
  }

  // Encrypting asks for the key twice; nothing is encrypted until both agree.
  void encryptingNeedsTheKeyTwice() {
    WindowFixture f;
    // A key the component refuses is refused first, without asking for it again.
    f.typeKeys("abcd");
    f.window().textPane()->inputEdit()->setPlainText("text");
    QTest::keyClick(&f.window(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(f.window().messageBar()->details(), "Key too small/is repeating (Error 3)");

    f.typeKeys(kKey, QString(kKey) + "x");
    QTest::keyClick(&f.window(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(f.window().messageBar()->kind(), MessageBar::Kind::kError);
    QVERIFY(f.window().messageBar()->text().contains("differ"));
    QVERIFY(f.window().textPane()->result().empty());

    // Enter in the key field runs the encryption once the keys agree.
    f.typeKeys(kKey, kKey);
    QTest::keyClick(f.window().keyPanel()->repeatField()->edit(), Qt::Key_Return);
    QCOMPARE(f.window().messageBar()->kind(), MessageBar::Kind::kSuccess);
    QVERIFY(!f.window().textPane()->result().empty());
  }

  // The second key is compared as it is typed; nothing is said while it is a beginning of
  // the first.
  void keyMismatchShowsAsTyped_data() {
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("note");
    QTest::newRow("not typed yet") << ""
                                   << "";
    QTest::newRow("being typed") << QString(kKey).left(6) << "";
    QTest::newRow("a wrong character") << QString(kKey).left(5) + "#"
                                       << "The two keys differ.";
    QTest::newRow("one too many") << QString(kKey) + "x"
                                  << "The two keys differ.";
    QTest::newRow("the same") << QString(kKey) << "The keys match.";
  }

  void keyMismatchShowsAsTyped() {
    QFETCH(QString, repeat);
    QFETCH(QString, note);
    WindowFixture f;
    f.typeKeys(kKey, repeat);
    QCOMPARE(f.window().keyPanel()->matchNote()->text(), note);
  }

  // A long line in the status bar, words and then a long path, wraps or is cut
  // rather than widening the window.
  void aWarningDoesNotWidenTheWindow() {
    WindowFixture f;
    const int width = f.window().width();
    const int least = f.window().minimumSizeHint().width();
    f.window().messageBar()->showMessage(MessageBar::Kind::kWarning,
                                         QString("word ").repeated(100) + QString(300, u'x'),
                                         QString(600, u'y'));
    f.window().messageBar()->detailsToggle()->click();
    QCoreApplication::processEvents();
    QCOMPARE(f.window().minimumSizeHint().width(), least);
    QCOMPARE(f.window().width(), width);
  }

  void encryptingAnEmptyTextSaysWhy() {
    WindowFixture f;
    f.typeKeys(kKey, kKey);
    QTest::mouseClick(f.window().textPane()->encryptButton(), Qt::LeftButton);
    QCOMPARE(f.window().messageBar()->kind(), MessageBar::Kind::kInformation);
    QVERIFY(f.window().messageBar()->text().startsWith("Nothing to encrypt: the text is empty."));
    QVERIFY(f.window().textPane()->result().empty());
  }

  // A key taken from its field lies in a block of the library's secret memory (whole pages
  // of its own), short keys included, and a move hands on the block itself.
  void keysLiveInSecretMemory_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("short") << "abc";
    QTest::newRow("typical") << QString(kKey);
    QTest::newRow("long") << QString("0123456789").repeated(500);
    QTest::newRow("beyond one unit a character") << QString::fromUtf8(u8"Schlüssel 😀");
  }

  void keysLiveInSecretMemory() {
    QFETCH(QString, key);
    WindowFixture f;
    f.window().keyPanel()->keyField()->edit()->setText(key);
    desktop::SecretText secret = f.window().keyPanel()->keyField()->secret();
    QVERIFY(secret.text() == key.toStdU16String());
    const auto page = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
    const char16_t* block = secret.text().data();
    QCOMPARE(reinterpret_cast<quintptr>(block) % page, quintptr{0});
    const desktop::SecretText moved = std::move(secret);
    QCOMPARE(moved.text().data(), block);
  }

  void keyOutsideTheCodePageIsRefused() {
    WindowFixture f;
    f.typeKeys(u8"Schlüssel ☃ 2024", u8"Schlüssel ☃ 2024");
    QVERIFY(f.window().keyPanel()->meter()->verdict().contains("Windows-1252"));
    QCOMPARE(f.window().keyPanel()->meter()->quality(), 0);
    f.window().textPane()->inputEdit()->setPlainText("text");
    QTest::mouseClick(f.window().textPane()->encryptButton(), Qt::LeftButton);
    QCOMPARE(f.window().messageBar()->kind(), MessageBar::Kind::kError);
    QVERIFY(f.window().messageBar()->text().contains("Windows-1252"));
    QVERIFY(f.window().textPane()->result().empty());
  }

  // The meter shows KeyQuality's score as the key is typed.
  void meterFollowsTheKey_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("quality");
    QTest::newRow("too short") << "abcd" << 0;
    QTest::newRow("repeated block") << "abcabc" << 0;
    QTest::newRow("lower case") << "abcde" << 15;
    QTest::newRow("every class") << "aB3$x" << 38;
    QTest::newRow("long") << "correct horse battery staple, again" << 100;
  }

  void meterFollowsTheKey() {
    QFETCH(QString, key);
    QFETCH(int, quality);
    WindowFixture f;
    f.typeKeys(key);
    QCOMPARE(f.window().keyPanel()->meter()->quality(), quality);
    QCOMPARE(f.window().keyPanel()->meter()->verdict().startsWith("Not accepted"), quality == 0);
  }

  void armourStateAsTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("armour");
    const QString header = "--- BEGIN KESMO MESSAGE ---\r\n";
    const QString version = "Version: KESMO v1.0.3\r\n";
    const QString footer = "\r\n--- END OF MESSAGE ---";
    QTest::newRow("plain text") << "hello" << int(text_armour::kNone);
    QTest::newRow("valid") << header + version + "QUJD" + footer << int(text_armour::kValid);
    QTest::newRow("other version")
        << header + "Version: KESMO v9.9.9\r\n" + "QUJD" + footer << int(text_armour::kBadVersion);
    QTest::newRow("no end line") << header + version + "QUJD" << int(text_armour::kIncomplete);
  }

  void armourStateAsTyped() {
    QFETCH(QString, text);
    QFETCH(int, armour);
    WindowFixture f;
    f.window().textPane()->inputEdit()->setFocus();
    QTest::keyClicks(f.window().textPane()->inputEdit(), text.left(3));
    f.window().textPane()->inputEdit()->insertPlainText(text.mid(3));
    QCOMPARE(int(f.window().textPane()->armour()), armour);
    const QStringList names = {"none", "valid", "another version", "incomplete"};
    QVERIFY(f.window().textPane()->armourLabel()->text().contains(names[armour]));
  }
};

QTEST_MAIN(TextTest)
#include "text_test.moc"
