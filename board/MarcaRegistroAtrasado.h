#pragma once
// The top bar's mark that the station's logs are behind: shown while lines
// handed to a log writer wait (a full disk, a share that errors or does not
// answer), gone once every line is written. Its tooltip names the file that
// waits and why.

#include <QFrame>
#include <QList>
#include <QPointer>

class QLabel;

namespace sono::files {
class TEscritorLinhas;
}

namespace sono::board {

class TMarcaRegistroAtrasado : public QFrame {
  Q_OBJECT
 public:
  explicit TMarcaRegistroAtrasado(QWidget* parent = nullptr);

  // Shows the mark while `escritor` is late (any of those followed).
  void acompanhar(files::TEscritorLinhas* escritor);

  // Where the bar is short of room: the picture alone, the text then
  // leading the tooltip.
  void setCompacta(bool compacta);
  // The width it takes with its text, or compact.
  int largura(bool compacta) const;

  QLabel* LRegistroAtrasado;

 private:
  void atualizar();

  QLabel* icone_;
  bool compacta_ = false;
  QList<QPointer<files::TEscritorLinhas>> escritores_;
};

}  // namespace sono::board
