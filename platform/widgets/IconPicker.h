#pragma once
// The icon choice: the icons of an icon library, program or icon file as a
// grid, the current one chosen at first, and a button to browse for another
// file. Accepted, it gives the file and the index chosen.

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;

namespace sono::widgets {

class TIconPicker : public QDialog {
  Q_OBJECT
 public:
  TIconPicker(const QString& file, int index, QWidget* parent = nullptr);

  QString file() const { return file_; }
  // The icon chosen; -1 when none is.
  int index() const;
  // Shows the icons of `file`, choosing `index` when it has one there.
  void load(const QString& file, int index);
  QListWidget* list() const { return list_; }

 private:
  void browse();

  QString file_;
  QLineEdit* path_;
  QListWidget* list_;
};

}  // namespace sono::widgets
