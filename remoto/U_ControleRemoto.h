#pragma once
// The web remote's texts: the page's words as hidden message labels of a
// window that is never shown, so the language file translates them as it
// does every other window's.

#include <QDialog>
#include <QJsonObject>

namespace sono::remoto {

class TFrmControleRemoto : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmControleRemoto(QWidget* parent = nullptr);
  // The texts by the labels' names without "lbl".
  QJsonObject textos() const;
};

}  // namespace sono::remoto
