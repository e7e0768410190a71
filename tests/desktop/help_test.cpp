// What the window tells a new user unasked or on demand: the Help menu's key advice and
// About, and the empty file list saying where files come from.
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include "window_fixture.hpp"

using namespace skarnel::desktop;
using namespace skarnel::desktop::testing;

namespace {

// The text of the box that `title` in the Help menu opens, which is then closed.
QString HelpBox(MainWindow& window, const QString& title) {
  QMenu* help = nullptr;
  for (QAction* menu : window.menuBar()->actions()) {
    if (menu->text() == "&Help") help = menu->menu();
  }
  if (!help) return "no Help menu";
  for (QAction* item : help->actions()) {
    if (item->text() != title) continue;
    item->trigger();
    for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
      if (!box->isVisible()) continue;
      const QString text = box->text();
      box->close();
      return text;
    }
    return "no box";
  }
  return "no " + title;
}

// Whether any pixel of the list's middle row differs from its background.
bool MiddleIsDrawnOn(FileList* list) {
  const QImage image = list->viewport()->grab().toImage();
  const int y = image.height() / 2;
  const QRgb background = image.pixel(1, y);
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixel(x, y) != background) return true;
  }
  return false;
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void helpMenu() {
    WindowFixture f;
    QVERIFY(HelpBox(f.window(), "Choosing a &key").contains("skarnel key new"));
    QVERIFY(HelpBox(f.window(), "Choosing a &key").contains("second key (PCC)"));
    QVERIFY(HelpBox(f.window(), "&About Skarnel").contains("Skarnel " SKARNEL_VERSION));
  }

  void emptyListSaysDropFilesHere() {
    WindowFixture f;
    FileList* list = f.window().fileList();
    f.window().tabs()->setCurrentWidget(list->parentWidget());
    QVERIFY(MiddleIsDrawnOn(list));
    f.write("a.txt", "text");
    f.window().openFiles({f.path("a.txt")});
    QVERIFY(!MiddleIsDrawnOn(list));
    list->clear();
    QVERIFY(MiddleIsDrawnOn(list));
  }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
