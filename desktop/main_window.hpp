// The window: the keys above, texts and files in two tabs, the status line, the progress
// bar and Cancel below. It owns the one component object that every operation runs on,
// with its host hooks and the mouse feeding its entropy pool.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "conflict.hpp"
#include "entropy_feed.hpp"
#include "file_list.hpp"
#include "host_hooks.hpp"
#include "key_panel.hpp"
#include "message_bar.hpp"
#include "run_progress.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/files.hpp"
#include "text_pane.hpp"

namespace skarnel::desktop {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Lists `paths` and makes the window ready to run them: Files shown, the key field
  // focused, so that Enter runs them.
  void openFiles(const QStringList& paths);
  // Who answers when an output's name is taken; a dialog unless set.
  void setAskConflict(AskConflict ask) { ask_ = std::move(ask); }
  // For tests: the size files are cut by, so that a small file makes a set of volumes.
  void setVolumeContentForTest(std::int64_t content) { volume_content_ = content; }

  void encryptText();
  void decryptText();
  void processFiles();
  // What Enter in a key field runs: the files on the Files tab; on the Texts tab,
  // decryption when the text carries message lines and encryption otherwise.
  void runDefault();

  KeyPanel* keyPanel() const { return keys_; }
  TextPane* textPane() const { return text_; }
  FileList* fileList() const { return files_; }
  MessageBar* messageBar() const { return message_; }
  RunProgress* progress() const { return progress_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* processButton() const { return process_; }
  QCheckBox* removeOriginalBox() const { return remove_original_; }
  QTabWidget* tabs() const { return tabs_; }
  HostHookAdapter* hooks() const { return hooks_; }
  EntropyFeed* entropyFeed() const { return feed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWidget* makeFilesPage();
  void makeActions();
  void showHelp(const QString& title, const QString& text);
  void setInputsEnabled(bool enabled);
  void addFiles(const QStringList& paths);
  void dropJoinedVolumes(QList<QTreeWidgetItem*>& rows, std::vector<FileOutcome>& outcomes);
  void reportFiles(const QList<QTreeWidgetItem*>& rows, const std::vector<FileOutcome>& outcomes);

  std::unique_ptr<clsDecryption> obj_;
  AskConflict ask_;
  std::int64_t volume_content_ = kVolumeContent;
  QWidget* content_;
  KeyPanel* keys_;
  QTabWidget* tabs_;
  TextPane* text_;
  FileList* files_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* process_;
  QCheckBox* remove_original_;
  MessageBar* message_;
  RunProgress* progress_;
  QPushButton* cancel_;
  HostHookAdapter* hooks_;
  EntropyFeed* feed_;
  QList<QAction*> actions_;
  bool close_after_run_ = false;
};

}  // namespace skarnel::desktop
