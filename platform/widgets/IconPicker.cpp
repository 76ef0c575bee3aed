/*
 * A dialog with a read-only path line, a browse button, a grid of the file's icons, and OK and
 * Cancel buttons. load() fills the grid from IconCache and selects the starting icon. browse()
 * asks for another file through the dialogs layer and reloads. index() reads the chosen icon back
 * from the selected item.
 */
#include "platform/widgets/IconPicker.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/pe/IconCache.h"
#include "platform/widgets/Dialogs.h"

namespace sono::widgets {

// OK and Cancel take their text from dialogs::buttonText(), and a double-click on an icon also
// accepts. load() runs last, once the list exists.
TIconPicker::TIconPicker(const QString& file, int index, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("IconPicker"));
  setWindowTitle(QStringLiteral("Ícones"));
  auto* v = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  path_ = new QLineEdit(this);
  path_->setObjectName(QStringLiteral("Arquivo"));
  path_->setReadOnly(true);
  auto* procurar = new QPushButton(QStringLiteral("..."), this);
  procurar->setObjectName(QStringLiteral("Procurar"));
  procurar->setFixedWidth(32);
  linha->addWidget(path_, 1);
  linha->addWidget(procurar);
  v->addLayout(linha);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("Icones"));
  list_->setViewMode(QListView::IconMode);
  list_->setIconSize(QSize(pe::kLargeIconSize, pe::kLargeIconSize));
  list_->setGridSize(QSize(48, 48));
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  // Top-to-bottom flow with wrapping lays the icons out in columns.
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMinimumSize(420, 170);
  v->addWidget(list_, 1);

  auto* botoes = new QDialogButtonBox(this);
  QPushButton* ok = botoes->addButton(dialogs::buttonText(dialogs::Ok), QDialogButtonBox::AcceptRole);
  botoes->addButton(dialogs::buttonText(dialogs::Cancel), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  v->addWidget(botoes);

  connect(procurar, &QPushButton::clicked, this, &TIconPicker::browse);
  connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  load(file, index);
}

int TIconPicker::index() const {
  const QListWidgetItem* item = list_->currentItem();
  // A current item that is not selected also gives -1.
  return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void TIconPicker::load(const QString& file, int index) {
  file_ = file;
  path_->setText(file);
  list_->clear();
  pe::IconCache icones;
  const int n = icones.count(file);
  for (int i = 0; i < n; ++i) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(icones.icon(file, i))), QString(), list_);
    // The icon index is kept in UserRole, which is where index() reads it from.
    item->setData(Qt::UserRole, i);
    item->setToolTip(QString::number(i));
  }
  // An out-of-range index selects the first icon. A file with no icons leaves nothing selected.
  if (index >= 0 && index < n) {
    list_->setCurrentRow(index);
    list_->scrollToItem(list_->currentItem());
  } else if (n > 0) {
    list_->setCurrentRow(0);
  }
}

void TIconPicker::browse() {
  const QString escolhido = dialogs::openFileName(
      windowTitle(), QStringLiteral("Ícones (*.dll *.DLL *.exe *.EXE *.ico *.ICO);;*"), QFileInfo(file_).path());
  // Cancelling keeps the current file. A new file starts at its first icon.
  if (!escolhido.isEmpty()) load(escolhido, 0);
}

}  // namespace sono::widgets
