// Files too large for one encrypted file: cut into volumes, and a set decrypted back into the
// file from its first volume, or from all of them in one row, never from an incomplete set.
// The window cuts by a small size here, so that a few kilobytes make a set.
#include <QTest>
#include <filesystem>

#include "skarnel/files.hpp"
#include "window_fixture.hpp"

using namespace skarnel;
using namespace skarnel::desktop;
using namespace skarnel::desktop::testing;

class VolumeTest : public QObject {
  Q_OBJECT

 private:
  static constexpr qsizetype kContent = 4000;

  static QString ResultOf(WindowFixture& f, int row) {
    return f.window().fileList()->topLevelItem(row)->text(FileList::kResult);
  }

  static void Run(WindowFixture& f, const QStringList& names, bool encrypting) {
    f.window().fileList()->clear();
    f.window().setVolumeContentForTest(kContent);
    QStringList paths;
    for (const QString& name : names) paths.append(f.path(name));
    f.window().openFiles(paths);
    f.typeKeys(kKey, encrypting ? QString(kKey) : QString());
    QTest::mouseClick(f.window().processButton(), Qt::LeftButton);
  }

  // big.bin cut into three volumes, and then removed.
  static QByteArray MakeSet(WindowFixture& f, const QString& name = "big.bin") {
    const QByteArray content = SampleBytes(2 * kContent + 500);
    f.write(name, content);
    Run(f, {name}, true);
    QFile::remove(f.path(name));
    return content;
  }

 private Q_SLOTS:
  void cutIntoVolumesAndJoined() {
    WindowFixture f;
    const QByteArray content = SampleBytes(2 * kContent + 500);
    f.write("big.bin", content);
    f.write("small.txt", "fits in one file");
    Run(f, {"big.bin", "small.txt"}, true);
    QCOMPARE(ResultOf(f, 0),
             "Too large for one encrypted file: encrypted to 3 volumes, big.bin.001.zqk to "
             "big.bin.003.zqk");
    QCOMPARE(ResultOf(f, 1), "Encrypted to small.zqk");
    QCOMPARE(f.names(), QStringList({"big.bin", "big.bin.001.zqk", "big.bin.002.zqk",
                                     "big.bin.003.zqk", "small.txt", "small.zqk"}));
    QVERIFY(QFile::remove(f.path("big.bin")));

    Run(f, {"big.bin.001.zqk"}, false);
    QCOMPARE(ResultOf(f, 0), "Decrypted to big.bin (3 volumes joined)");
    QCOMPARE(f.read("big.bin"), content);
  }

  // Every volume given, in any order: one row for the set, and the file once.
  void allVolumesTakeOneRow() {
    WindowFixture f;
    const QByteArray content = MakeSet(f);
    Run(f, {"big.bin.003.zqk", "big.bin.001.zqk", "big.bin.002.zqk"}, false);
    QCOMPARE(f.window().fileList()->topLevelItemCount(), 1);
    QCOMPARE(ResultOf(f, 0), "Decrypted to big.bin (3 volumes joined)");
    QCOMPARE(f.read("big.bin"), content);
    QCOMPARE(f.conflictsAsked(), 0);
    QVERIFY(f.window().messageBar()->text().endsWith("Decrypted to big.bin (3 volumes joined)"));
  }

  // A later volume alone decrypts into its numbered piece.
  void laterVolumeAloneIsItsPiece() {
    WindowFixture f;
    const QByteArray content = MakeSet(f);
    Run(f, {"big.bin.002.zqk"}, false);
    QCOMPARE(ResultOf(f, 0), "Decrypted to big.bin.002");
    QCOMPARE(f.read("big.bin.002"), content.mid(kContent, kContent));
  }

  // A gap or a volume of another set: refused before anything is written.
  void incompleteSetsRefused() {
    WindowFixture f;
    MakeSet(f);
    MakeSet(f, "other.bin");
    QVERIFY(QFile::rename(f.path("big.bin.002.zqk"), f.path("kept.zqk")));
    Run(f, {"big.bin.001.zqk", "big.bin.003.zqk"}, false);
    QCOMPARE(f.window().fileList()->topLevelItemCount(), 2);
    QCOMPARE(ResultOf(f, 0),
             "An incomplete set of volumes, nothing written: volume 2 of 3 is missing "
             "(big.bin.002.zqk)");
    QCOMPARE(ResultOf(f, 1), "Left to its first volume, big.bin.001.zqk");
    QVERIFY(!QFile::exists(f.path("big.bin")));

    QVERIFY(QFile::copy(f.path("other.bin.002.zqk"), f.path("big.bin.002.zqk")));
    Run(f, {"big.bin.001.zqk"}, false);
    QCOMPARE(ResultOf(f, 0),
             "An incomplete set of volumes, nothing written: big.bin.002.zqk is not volume 2 "
             "of 3 of this set");
    QVERIFY(!QFile::exists(f.path("big.bin")));
  }

  // A set the tool wrote from standard input, whose count only its last volume holds: joined
  // in one row from all its volumes, and refused without its last.
  void setOfAStreamJoinedAndRefusedWithoutItsLast() {
    WindowFixture f;
    const QByteArray content = SampleBytes(2 * kContent + 500);
    StreamVolumes set(std::filesystem::path(f.path("stdin").toStdString()));
    clsDecryption obj;
    const String key = QString(kKey).toStdU16String();
    for (qsizetype at = 0; at < content.size(); at += kContent) {
      const QByteArray part = content.mid(at, kContent);
      const bool last = at + kContent >= content.size();
      QVERIFY(set.Add(obj,
                      {reinterpret_cast<const std::uint8_t*>(part.data()),
                       static_cast<std::size_t>(part.size())},
                      last, key, String(), ExistingOutput::kRefuse));
    }
    QVERIFY(set.Commit());
    Run(f, {"stdin.002.zqk", "stdin.003.zqk", "stdin.001.zqk"}, false);
    QCOMPARE(f.window().fileList()->topLevelItemCount(), 1);
    QCOMPARE(ResultOf(f, 0), "Decrypted to stdin (3 volumes joined)");
    QCOMPARE(f.read("stdin"), content);

    QVERIFY(QFile::remove(f.path("stdin")));
    QVERIFY(QFile::remove(f.path("stdin.003.zqk")));
    Run(f, {"stdin.001.zqk"}, false);
    QCOMPARE(ResultOf(f, 0),
             "An incomplete set of volumes, nothing written: volume 3 is missing "
             "(stdin.003.zqk); volume 2 is not the last of its set");
    QVERIFY(!QFile::exists(f.path("stdin")));
  }
};

QTEST_MAIN(VolumeTest)
#include "volume_test.moc"
