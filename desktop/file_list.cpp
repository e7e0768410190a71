/*
 * Shows the files to be processed as rows of a tree and keeps the state of each row in item data
 * on its first column. addFiles creates rows as not done, pendingRows hands them to a run, and
 * setOutcome records the result and decides whether the row is still pending. Changes to the rows
 * end in rowsChanged, so listeners can look at the list again.
 */
#include "file_list.hpp"

#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "skarnel/formats.hpp"

namespace skarnel::desktop {
namespace {

// All four are stored on column 0, whichever column shows the matching text, so readers must ask
// column 0 too.
constexpr int kPathRole = Qt::UserRole;
constexpr int kDoneRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;
constexpr int kResultRole = Qt::UserRole + 3;

// Any kind other than plain or encrypted is shown as a bad version.
QString ActionOf(Integer kind) {
  switch (kind) {
    case file_kind::kPlain:
      return FileList::tr("encrypt");
    case file_kind::kEncrypted:
      return FileList::tr("decrypt");
    default:
      return FileList::tr("bad version");
  }
}

}  // namespace

FileList::FileList(QWidget* parent) : QTreeWidget(parent) {
  setAccessibleName(tr("Files"));
  setHeaderLabels({tr("File"), tr("Action"), tr("Result")});
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformRowHeights(true);
  header()->setStretchLastSection(true);
  header()->setSectionResizeMode(kName, QHeaderView::Interactive);
  setColumnWidth(kName, 220);
  setColumnWidth(kAction, 90);
}

// Paths are compared in absolute form, against rows added earlier in the same call as well. Only a
// row not done blocks a path: a file already written or skipped can be added again and gets a new
// row.
void FileList::addFiles(const QStringList& paths,
                        const std::function<Integer(const QString&)>& kind_of) {
  for (const QString& path : paths) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    bool listed = false;
    for (int i = 0; i < topLevelItemCount() && !listed; ++i) {
      listed = pathOf(topLevelItem(i)) == absolute && !topLevelItem(i)->data(0, kDoneRole).toBool();
    }
    if (listed) continue;
    // kind_of is asked only about regular files; a folder or a missing path is listed as plain,
    // and the run reports the problem.
    const Integer kind = QFileInfo(absolute).isFile() ? kind_of(absolute) : file_kind::kPlain;
    // Constructing the item with the tree as parent appends it and gives the tree ownership.
    auto* row = new QTreeWidgetItem(this);
    row->setText(kName, QFileInfo(absolute).fileName());
    row->setToolTip(kName, absolute);
    row->setText(kAction, ActionOf(kind));
    row->setData(0, kPathRole, absolute);
    row->setData(0, kKindRole, kind);
    row->setData(0, kDoneRole, false);
  }
  Q_EMIT rowsChanged();
}

QList<QTreeWidgetItem*> FileList::pendingRows() const {
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (!topLevelItem(i)->data(0, kDoneRole).toBool()) rows.append(topLevelItem(i));
  }
  return rows;
}

QString FileList::pathOf(const QTreeWidgetItem* row) {
  return row->data(0, kPathRole).toString();
}

// The role is unset until setOutcome stores it, and an unset role reads as an invalid QVariant;
// toInt alone would turn that into 0, which could pass for a result.
std::optional<FileOutcome::Result> FileList::resultOf(const QTreeWidgetItem* row) {
  const QVariant result = row->data(0, kResultRole);
  if (!result.isValid()) return std::nullopt;
  return static_cast<FileOutcome::Result>(result.toInt());
}

// Rows that are done do not count, so the answer can change after each outcome.
bool FileList::anyToEncrypt() const {
  const auto rows = pendingRows();
  return std::any_of(rows.begin(), rows.end(), [](const QTreeWidgetItem* row) {
    return row->data(0, kKindRole).toInt() == file_kind::kPlain;
  });
}

void FileList::setOutcome(QTreeWidgetItem* row, const FileOutcome& outcome) {
  // Indexed by the value of FileOutcome::Result: the icons must keep the order of that enum, and a
  // new result needs an icon here.
  static constexpr QStyle::StandardPixmap kIcons[] = {
      QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxCritical,
      QStyle::SP_MessageBoxWarning};
  row->setIcon(kResult, style()->standardIcon(kIcons[static_cast<int>(outcome.result)]));
  row->setText(kResult, outcome.text);
  row->setToolTip(kResult,
                  outcome.details.isEmpty() ? outcome.text : outcome.text + "\n" + outcome.details);
  row->setData(0, kResultRole, static_cast<int>(outcome.result));
  // A file that failed or was cancelled stays to be run again, with another key for instance.
  row->setData(0, kDoneRole,
               outcome.result == FileOutcome::Result::kWritten ||
                   outcome.result == FileOutcome::Result::kSkipped);
  Q_EMIT rowsChanged();
}

// The hint is drawn on the viewport after the base class has painted, or the tree's own painting
// would cover it.
void FileList::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  if (topLevelItemCount() > 0) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
                   Qt::AlignCenter | Qt::TextWordWrap,
                   tr("Drop files here, or add them with Add files..."));
}

void FileList::removeSelected() {
  // Deleting an item also takes it out of the tree; selectedItems returns a separate list, so this
  // does not disturb the loop. Pointers to these rows held elsewhere dangle afterwards.
  qDeleteAll(selectedItems());
  Q_EMIT rowsChanged();
}

}  // namespace skarnel::desktop
