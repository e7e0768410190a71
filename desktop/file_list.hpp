// The files of the window: each with what will be done to it (by its kind) and, once run,
// what came of it.
#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <optional>

#include "file_run.hpp"

namespace skarnel::desktop {

class FileList : public QTreeWidget {
  Q_OBJECT

 public:
  enum Column { kName, kAction, kResult };

  explicit FileList(QWidget* parent = nullptr);

  // Adds the files not listed yet; `kind_of` classifies each as CheckKesmoFile does.
  void addFiles(const QStringList& paths, const std::function<Integer(const QString&)>& kind_of);
  // The rows not run yet or failed, in list order.
  QList<QTreeWidgetItem*> pendingRows() const;
  static QString pathOf(const QTreeWidgetItem* row);
  // How the row's last run ended; nothing before it has run.
  static std::optional<FileOutcome::Result> resultOf(const QTreeWidgetItem* row);
  void setOutcome(QTreeWidgetItem* row, const FileOutcome& outcome);
  void removeSelected();
  bool anyToEncrypt() const;

 protected:
  // An empty list says where files come from.
  void paintEvent(QPaintEvent* event) override;

 Q_SIGNALS:
  void rowsChanged();
};

}  // namespace skarnel::desktop
