#pragma once
// Tells the operator about buttons the board was built with that cannot
// work as stored: a hotkey that is this terminal's stop-all key (the key
// stops everything instead, and the button gets no hotkey), or a file whose
// stored path was changed on its way into the database (cut at the
// column's end, or with "?" for characters the code page lacked) and is
// not found. One box per rebuild at most, naming every such button; a
// button once told about is not told again while the program runs (a
// rebuild after a save or a sequence brings no box back on air).

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QLabel;
class QWidget;
class TDM;

namespace sono::board {

class TQuadroBotoes;

class TAvisoQuadro : public QObject {
  Q_OBJECT
 public:
  // Watches `quadro`'s rebuilds; its message labels belong to `janela`
  // (translated with it).
  TAvisoQuadro(TDM& dm, TQuadroBotoes& quadro, QWidget* janela);

  QLabel* lblBotoesComTeclaPararTudo;
  QLabel* lblBotoesComCaminhoAlterado;

 private:
  void montado();
  void verificados();
  void avisar();

  TDM& dm_;
  TQuadroBotoes& quadro_;
  QPointer<QWidget> janela_;
  bool aguardando_ = false;  // the files of the last rebuild are still being looked at
  QSet<QString> avisados_;
};

}  // namespace sono::board
