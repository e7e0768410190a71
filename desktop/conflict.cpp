/*
 * Asks the user in a modal dialog what to do about a taken output name and maps the button clicked
 * to a Conflict.
 */
#include "conflict.hpp"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace skarnel::desktop {

Conflict AskWithDialog(QWidget* parent, const QString& output, bool can_replace) {
  QMessageBox box(parent);
  box.setIcon(QMessageBox::Question);
  box.setWindowTitle(QMessageBox::tr("The name is taken"));
  box.setText(QMessageBox::tr("%1 exists already.").arg(QFileInfo(output).fileName()));
  box.setInformativeText(can_replace
                             ? QMessageBox::tr("Replace it, keep both under a new name, or skip "
                                               "this file?")
                             : QMessageBox::tr("It is the file being read: keep both under a new "
                                               "name, or skip this file?"));
  // Stays null when the output is the source itself, so replacing cannot be chosen and the
  // comparison after exec() is passed over.
  QPushButton* replace = nullptr;
  if (can_replace)
    replace = box.addButton(QMessageBox::tr("&Replace"), QMessageBox::DestructiveRole);
  QPushButton* keep = box.addButton(QMessageBox::tr("&Keep both"), QMessageBox::AcceptRole);
  QPushButton* skip = box.addButton(QMessageBox::tr("&Skip"), QMessageBox::RejectRole);
  // Enter takes the choice that loses no file; Escape skips.
  box.setDefaultButton(keep);
  box.setEscapeButton(skip);
  box.exec();
  if (replace && box.clickedButton() == replace) return Conflict::kReplace;
  // An answer that is neither Replace nor Keep both counts as Skip.
  return box.clickedButton() == keep ? Conflict::kKeepBoth : Conflict::kSkip;
}

}  // namespace skarnel::desktop
