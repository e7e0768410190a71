// skarnel-desktop: encrypts and decrypts texts and files in a window. Files named on the
// command line (as a file manager opens them) are listed, ready to run.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include "main_window.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("skarnel-desktop");
  QApplication::setApplicationDisplayName("Skarnel");
  QApplication::setApplicationVersion(SKARNEL_VERSION);
  QApplication::setDesktopFileName("skarnel-desktop");
  QApplication::setWindowIcon(QIcon::fromTheme("skarnel-desktop"));

  QCommandLineParser parser;
  parser.setApplicationDescription("Encrypts and decrypts texts and .zqk files.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("files", "Files to encrypt or decrypt.", "[files...]");
  parser.process(app);

  skarnel::desktop::MainWindow window;
  if (!parser.positionalArguments().isEmpty()) window.openFiles(parser.positionalArguments());
  window.show();
  return app.exec();
}
