/*
 * Builds the window and carries each request, from a button, a menu, Enter or a drop, to the one
 * component object that all operations share. An operation starts only when no run is under way,
 * takes its keys from the panel and does its work inside the adapter's run(), where events are
 * still handled but the inputs are off. Afterwards the status or the outcomes of the files are
 * turned into a result and one message. Closing during a run cancels it first and closes when it
 * has ended.
 */
#include "main_window.hpp"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <numeric>
#include <set>

#include "help_texts.hpp"
#include "native_path.hpp"
#include "skarnel/error.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/keys.hpp"
#include "skarnel/status.hpp"
#include "skarnel/text_armour.hpp"
#include "skarnel/texts.hpp"
#include "skarnel/utf8.hpp"

namespace skarnel::desktop {

// The message bar, the progress and Cancel are children of the window and not of content_, because
// a run disables content_ and these three must keep working. The file list and its buttons have no
// parent yet; makeFilesPage() puts them on their page.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      obj_(std::make_unique<clsDecryption>()),
      content_(new QWidget(this)),
      keys_(new KeyPanel(content_)),
      tabs_(new QTabWidget(content_)),
      text_(new TextPane(
          [this](const String& text) { return obj_->CheckKesmoText(FindArmouredMessage(text)); },
          tabs_)),
      files_(new FileList),
      add_(new QPushButton(tr("&Add files..."))),
      remove_(new QPushButton(tr("Re&move from list"))),
      process_(new QPushButton(tr("P&rocess files"))),
      remove_original_(new QCheckBox(tr("Remove the &original after success"))),
      message_(new MessageBar(this)),
      progress_(new RunProgress(this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
  setWindowTitle(tr("Skarnel"));
  tabs_->setAccessibleName(tr("Texts and files"));
  setAcceptDrops(true);
  ask_ = [this](const QString& output, bool can_replace) {
    return AskWithDialog(this, output, can_replace);
  };

  auto* key_box = new QGroupBox(tr("Keys"), content_);
  auto* key_layout = new QVBoxLayout(key_box);
  key_layout->addWidget(keys_);
  tabs_->addTab(text_, tr("Te&xts"));
  tabs_->addTab(makeFilesPage(), tr("F&iles"));
  auto* content_layout = new QVBoxLayout(content_);
  content_layout->setContentsMargins(0, 0, 0, 0);
  content_layout->addWidget(key_box);
  content_layout->addWidget(tabs_, 1);

  // The adapter enables this button only during a run, so Esc does nothing at other times.
  cancel_->setShortcut(QKeySequence::Cancel);
  cancel_->setToolTip(tr("Stop the running operation; nothing is written (Esc)"));
  auto* run_row = new QHBoxLayout;
  run_row->addWidget(progress_, 1);
  run_row->addWidget(cancel_);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(content_, 1);
  layout->addWidget(message_);
  layout->addLayout(run_row);
  setCentralWidget(central);

  hooks_ = new HostHookAdapter(
      *obj_, *progress_, *cancel_, [this](bool enabled) { setInputsEnabled(enabled); }, this);
  // closeEvent() only remembers a close asked for during a run. It is carried out here, when
  // running() is false again and closeEvent() will accept it.
  connect(hooks_, &HostHookAdapter::runFinished, this, [this] {
    if (close_after_run_) close();
  });
  connect(keys_, &KeyPanel::returnPressed, this, &MainWindow::runDefault);
  connect(text_, &TextPane::encryptRequested, this, &MainWindow::encryptText);
  connect(text_, &TextPane::decryptRequested, this, &MainWindow::decryptText);
  makeActions();

  setTabOrder(keys_->pccField()->showToggle(), tabs_);
  keys_->keyField()->setFocus();
  resize(720, 640);
  // The condition handed over is true only between runs.
  feed_ = new EntropyFeed(*obj_, *this, [this] { return !hooks_->running(); });
}

// Whatever calls the object goes before it does: the widgets would otherwise outlive it
// until the base class deletes them.
MainWindow::~MainWindow() {
  // The wipe comes first because the panel is inside the central widget deleted below. Clearing a
  // field also signals a change, which updates the meter and the note, so those must still exist.
  keys_->wipe();
  delete feed_;
  delete takeCentralWidget();
}

QWidget* MainWindow::makeFilesPage() {
  auto* page = new QWidget(tabs_);
  // Other methods find the Files tab as files_->parentWidget(), so the list must stay a direct
  // child of this page.
  files_->setParent(page);
  add_->setToolTip(tr("Pick files to encrypt or decrypt (Ctrl+O); or drop them on the window"));
  remove_->setToolTip(tr("Take the selected files off the list (Delete)"));
  process_->setToolTip(
      tr("Encrypt the plain files and decrypt the encrypted ones, beside each (Ctrl+R)"));
  remove_original_->setToolTip(tr("Each source is removed once its output is in place"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  buttons->addWidget(remove_original_);
  buttons->addWidget(process_);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(files_, 1);
  layout->addLayout(buttons);

  connect(add_, &QPushButton::clicked, this, [this] {
    addFiles(QFileDialog::getOpenFileNames(this, tr("Files to encrypt or decrypt")));
  });
  connect(remove_, &QPushButton::clicked, files_, &FileList::removeSelected);
  auto* remove_key = new QAction(tr("Remove from list"), files_);
  remove_key->setShortcut(QKeySequence::Delete);
  // The shortcut acts only while the list itself has the focus, so Delete keeps its usual meaning
  // in the key and text fields.
  remove_key->setShortcutContext(Qt::WidgetShortcut);
  files_->addAction(remove_key);
  connect(remove_key, &QAction::triggered, files_, &FileList::removeSelected);
  connect(process_, &QPushButton::clicked, this, &MainWindow::processFiles);
  setTabOrder(files_, add_);
  setTabOrder(add_, remove_);
  setTabOrder(remove_, remove_original_);
  setTabOrder(remove_original_, process_);
  return page;
}

void MainWindow::makeActions() {
  // Adds a menu entry and records it in actions_, which is what lets setInputsEnabled() turn it
  // off for a run. An entry added without this helper stays on during a run.
  const auto action = [this](QMenu* menu, const QString& text, const QKeySequence& keys,
                             auto slot) {
    QAction* a = menu->addAction(text);
    a->setShortcut(keys);
    connect(a, &QAction::triggered, this, slot);
    actions_.append(a);
    return a;
  };
  QMenu* file = menuBar()->addMenu(tr("&File"));
  // Going through the button keeps one path for both, and click() does nothing while the button is
  // disabled.
  action(file, tr("&Add files..."), QKeySequence::Open, [this] { add_->click(); });
  action(file, tr("&Process files"), QKeySequence(Qt::CTRL | Qt::Key_R), &MainWindow::processFiles);
  file->addSeparator();
  // Quit is off during a run like the others; closing by the window's frame still reaches
  // closeEvent(), which cancels.
  action(file, tr("&Quit"), QKeySequence::Quit, &MainWindow::close);
  QMenu* text = menuBar()->addMenu(tr("&Text"));
  action(text, tr("&Encrypt text"), QKeySequence(Qt::CTRL | Qt::Key_E), &MainWindow::encryptText);
  action(text, tr("&Decrypt text"), QKeySequence(Qt::CTRL | Qt::Key_D), &MainWindow::decryptText);
  // Help stays at hand during a run: it is not among the actions a run turns off.
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("Choosing a &key"), this,
                  [this] { showHelp(tr("Choosing a key"), KeyAdviceText()); });
  help->addAction(tr("&About Skarnel"), this,
                  [this] { showHelp(tr("About Skarnel"), AboutText()); });
}

void MainWindow::showHelp(const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Close, this);
  box->setTextFormat(Qt::RichText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, unlike exec(), so help asked for during a run does not hold up the
  // operation in a nested event loop. The box deletes itself when closed.
  box->open();
}

// The adapter calls this with false before the work and with true after it. Disabling content_
// covers the keys and both tabs; menu shortcuts and drops lie outside it and are switched
// separately.
void MainWindow::setInputsEnabled(bool enabled) {
  content_->setEnabled(enabled);
  for (QAction* a : actions_) a->setEnabled(enabled);
  setAcceptDrops(enabled);
}

void MainWindow::addFiles(const QStringList& paths) {
  // The check of each path uses the same object as a run does, so files are not added while one is
  // under way.
  if (paths.isEmpty() || hooks_->running()) return;
  files_->addFiles(
      paths, [this](const QString& path) { return obj_->CheckKesmoFile(ComponentName(path)); });
  tabs_->setCurrentIndex(tabs_->indexOf(files_->parentWidget()));
  // Counts the rows that wait to be run, earlier ones included, not just the paths added by this
  // call.
  const auto count = files_->pendingRows().size();
  message_->showMessage(MessageBar::Kind::kInformation,
                        (count == 1 ? tr("1 file to run.") : tr("%1 files to run.").arg(count)) +
                            tr(" Type the key, then press Enter or Process files."));
}

void MainWindow::openFiles(const QStringList& paths) {
  addFiles(paths);
  // The files are already named, so the key is the next thing to type.
  keys_->keyField()->setFocus();
}

void MainWindow::runDefault() {
  // Enter in a key field follows the visible tab: Files runs the list. On the text tab, input
  // without armour is encrypted and input with any kind of armour is decrypted.
  if (tabs_->currentWidget() == files_->parentWidget()) return processFiles();
  if (text_->armour() == text_armour::kNone) return encryptText();
  decryptText();
}

void MainWindow::encryptText() {
  if (hooks_->running()) return;
  const String text = text_->input();
  if (text.empty()) {
    return message_->showMessage(MessageBar::Kind::kInformation,
                                 tr("Nothing to encrypt: the text is empty. Type or paste the "
                                    "text to encrypt first."));
  }
  QString why;
  const auto keys = keys_->keysFor(KeyUse::kEncrypt, why);
  if (!keys) return message_->showMessage(MessageBar::Kind::kError, why);
  String message;
  message_->showMessage(MessageBar::Kind::kInformation, tr("Encrypting the text…"));
  try {
    hooks_->run(1, [&] {
      // The object is set to no armour before it encrypts, since ArmourMessage() wraps the
      // finished message below.
      obj_->cse(text_armour::kNone);
      message = obj_->EncDataSym(text, keys->key.text(), keys->pcc.text());
      progress_->finishStep();
    });
  } catch (const RuntimeError& error) {
    // The window is already restored here, because the guard in run() was unwound before this
    // handler. The result is emptied so that an earlier message is not taken for this one.
    text_->setResult(String());
    return message_->showMessage(MessageBar::Kind::kError,
                                 tr("The text could not be encrypted: %1").arg(error.what()));
  }
  const Integer status = obj_->KesmoReturnValue();
  // Any status but kOk, that of a cancelled run included, empties the result instead of leaving
  // the earlier one.
  text_->setResult(status == status::kOk ? ArmourMessage(message) : String());
  message_->showStatus(status, obj_->KesmoReturnString(),
                       tr("The text is encrypted: copy the message with Copy result."));
}

void MainWindow::decryptText() {
  if (hooks_->running()) return;
  QString why;
  const auto keys = keys_->keysFor(KeyUse::kDecrypt, why);
  if (!keys) return message_->showMessage(MessageBar::Kind::kError, why);
  FoundMessage found = FindMessage(text_->message());
  OpenedText opened;
  message_->showMessage(MessageBar::Kind::kInformation, tr("Decrypting the message…"));
  hooks_->run(1, [&] {
    opened = OpenMessage(*obj_, found, keys->key.text(), keys->pcc.text());
    progress_->finishStep();
  });
  // kOk together with a message is a failure that has no status of its own, so it is told apart
  // here and shown in the words that came with it.
  if (opened.status == status::kOk && !opened.message.empty()) {
    text_->setResult(String());
    return message_->showMessage(MessageBar::Kind::kError,
                                 tr("The message could not be decrypted: %1")
                                     .arg(QString::fromStdU16String(opened.message)));
  }
  // Stays empty unless the status is kOk, so a failed run clears the result. The decrypted bytes
  // are read as UTF-8.
  String text;
  if (opened.status == status::kOk) {
    TextFromUtf8({reinterpret_cast<const char*>(opened.text.data()), opened.text.size()}, text);
  }
  text_->setResult(text);
  message_->showStatus(opened.status, opened.message, tr("The message is decrypted."));
}

void MainWindow::processFiles() {
  if (hooks_->running()) return;
  auto rows = files_->pendingRows();
  if (rows.isEmpty()) {
    return message_->showMessage(MessageBar::Kind::kInformation,
                                 tr("No files to run: add some, or drop them on the window."));
  }
  QString why;
  // One file to encrypt is enough for the whole run to need the key twice, even if the other files
  // are to be decrypted.
  const auto keys =
      keys_->keysFor(files_->anyToEncrypt() ? KeyUse::kEncrypt : KeyUse::kDecrypt, why);
  if (!keys) return message_->showMessage(MessageBar::Kind::kError, why);
  // A refused key would fail for each file in turn, so it is reported once, before anything starts
  // and with the rows untouched. Text runs leave this refusal to the component.
  if (!JudgeKey(keys->key.text()).valid) {
    return message_->showStatus(status::kKeyRefused,
                                StatusMessage(status::kKeyRefused).value_or(String()), {});
  }
  // The results show where the files are, whichever tab the run was started from.
  tabs_->setCurrentIndex(tabs_->indexOf(files_->parentWidget()));
  // The run gets the full list up front, because a later volume is handled with its first volume
  // only when both are in the same run.
  QStringList listed;
  for (const QTreeWidgetItem* row : rows) listed.append(FileList::pathOf(row));
  FileRun run(*obj_, *keys, ask_, remove_original_->isChecked(), listed, volume_content_);
  std::vector<FileOutcome> outcomes;
  std::vector<qint64> sizes;
  // Sizes are read before the run, since a source may be gone after its own step. They keep the
  // order of the rows, so index i means the same file in both.
  for (const QTreeWidgetItem* row : rows) sizes.push_back(QFileInfo(FileList::pathOf(row)).size());
  hooks_->run(static_cast<int>(rows.size()), [&] {
    progress_->setTotalBytes(std::accumulate(sizes.begin(), sizes.end(), qint64{0}));
    // The row pointers are held across yields, during which events are handled. They stay valid
    // because the disabled inputs keep the user from removing rows meanwhile.
    for (int i = 0; i < rows.size(); ++i) {
      FileOutcome outcome;
      // After a cancel the loop goes on and gives each remaining row an outcome, so rows and
      // outcomes keep the same length and order for the two calls below.
      if (hooks_->cancelled()) {
        outcome = NotStarted();
      } else {
        // The name and the action go in through one arg() call, which fills %3 and %4 together. In
        // separate calls, a file named "a%4.txt" would have part of its name replaced by the
        // action.
        message_->showMessage(
            MessageBar::Kind::kInformation,
            tr("Running %1 of %2: %3 (%4)…")
                .arg(i + 1)
                .arg(rows.size())
                .arg(rows[i]->text(FileList::kName), rows[i]->text(FileList::kAction)));
        progress_->beginStep(i, rows[i]->text(FileList::kName), sizes[static_cast<size_t>(i)]);
        outcome = run.process(FileList::pathOf(rows[i]));
        progress_->finishStep();
      }
      files_->setOutcome(rows[i], outcome);
      outcomes.push_back(outcome);
    }
  });
  // Comes before the report, so that a set of volumes is counted as one file.
  dropJoinedVolumes(rows, outcomes);
  reportFiles(rows, outcomes);
}

// A set of volumes decrypted from its first takes one row: the rows of its other volumes go.
void MainWindow::dropJoinedVolumes(QList<QTreeWidgetItem*>& rows,
                                   std::vector<FileOutcome>& outcomes) {
  // Both sides are normalised as text, so "dir/./a" and "dir/a" compare equal. This does not touch
  // the disk, so it also works for a source that has been removed.
  std::set<std::filesystem::path> joined;
  for (const FileOutcome& outcome : outcomes) {
    for (const auto& volume : outcome.joined) joined.insert(volume.lexically_normal());
  }
  // Goes backwards so that a removal shifts only rows already seen: with rows 1 and 2 of four
  // joined, row 2 goes first and row 1 keeps its index.
  for (qsizetype i = rows.size() - 1; i >= 0; --i) {
    if (!joined.contains(NativePath(FileList::pathOf(rows[i])).lexically_normal())) continue;
    // Deleting the item also takes it out of the tree. The list and the outcomes must each lose
    // the same index, or later outcomes would be reported under the wrong names.
    delete rows[i];
    rows.removeAt(i);
    outcomes.erase(outcomes.begin() + i);
  }
}

void MainWindow::reportFiles(const QList<QTreeWidgetItem*>& rows,
                             const std::vector<FileOutcome>& outcomes) {
  const auto is_failed = [](const FileOutcome& o) {
    return o.result == FileOutcome::Result::kFailed;
  };
  // A single outcome is reported in its own words, without counts. This includes a set of volumes
  // whose other rows were just dropped.
  if (outcomes.size() == 1) {
    const FileOutcome& outcome = outcomes.front();
    if (hooks_->cancelled()) {
      return message_->showMessage(MessageBar::Kind::kWarning, outcome.text, outcome.details);
    }
    return message_->showMessage(
        is_failed(outcome) ? MessageBar::Kind::kError : MessageBar::Kind::kSuccess,
        rows.front()->text(FileList::kName) + ": " + outcome.text, outcome.details);
  }
  const auto failed = std::count_if(outcomes.begin(), outcomes.end(), is_failed);
  const auto total = static_cast<qsizetype>(outcomes.size());
  if (hooks_->cancelled()) {
    // Done is what is left after failed and cancelled: of 10 files with 1 failed and 4 cancelled,
    // 5 are done. Skipped files count among the done.
    const auto cancelled = std::count_if(
        outcomes.begin(), outcomes.end(),
        [](const FileOutcome& o) { return o.result == FileOutcome::Result::kCancelled; });
    return message_->showMessage(MessageBar::Kind::kWarning,
                                 tr("Cancelled: %1 of %2 files done; the others stay on the list.")
                                     .arg(total - failed - cancelled)
                                     .arg(total));
  }
  if (failed == 0) {
    return message_->showMessage(MessageBar::Kind::kSuccess, tr("All %1 files done.").arg(total));
  }
  // At least one outcome failed if this is reached, so the search finds one. Its position in the
  // outcomes is also its row: a first failure at position 2 takes its name from rows[2].
  const auto first = std::find_if(outcomes.begin(), outcomes.end(), is_failed);
  const QString name =
      rows[static_cast<qsizetype>(first - outcomes.begin())]->text(FileList::kName);
  message_->showMessage(
      MessageBar::Kind::kError,
      tr("%1 of %2 files failed; the first, %3: %4").arg(failed).arg(total).arg(name, first->text),
      first->details);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // This event can arrive from a yield inside a running operation, which still uses the object and
  // the widgets. The close is therefore refused and remembered, and the run is told to stop;
  // runFinished brings the close back.
  if (hooks_->running()) {
    close_after_run_ = true;
    hooks_->cancel();
    event->ignore();
    return;
  }
  // The window object lives on after closing until main() returns, so the keys are wiped now and
  // not left for the destructor.
  keys_->wipe();
  event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Leaving the event unaccepted makes the pointer show that a drop is not possible here.
  if (!hooks_->running() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Addresses that are not local files are left out; if nothing remains, the drop is not
    // accepted.
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  if (paths.isEmpty() || hooks_->running()) return;
  event->acceptProposedAction();
  addFiles(paths);
}

}  // namespace skarnel::desktop
