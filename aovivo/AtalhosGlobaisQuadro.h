#pragma once
// The board's hotkeys for the whole desktop, while the terminal's setting
// asks for it: after every rebuild the keys of the board's actions are
// taken (and the old ones let go); a key pressed anywhere runs its action,
// as if pressed in the window. Keys another program holds are told once
// each, in a message box; they still work with the window active.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>

#include "platform/hotkeys/GlobalHotkeys.h"

class QLabel;

namespace sono::board {
class TQuadroBotoes;
}

namespace sono::aovivo {

class TAtalhosGlobaisQuadro : public QObject {
  Q_OBJECT
 public:
  // `teclas` is the desktop's service (taken over); `aviso` the message
  // label whose text opens the report of keys in use.
  TAtalhosGlobaisQuadro(board::TQuadroBotoes& quadro, std::unique_ptr<hotkeys::GlobalHotkeys> teclas, QLabel* aviso,
                        QObject* parent = nullptr);
  ~TAtalhosGlobaisQuadro() override;

  hotkeys::Disponibilidade disponibilidade() const { return teclas_->disponibilidade(); }
  hotkeys::GlobalHotkeys& servico() const { return *teclas_; }

  // On: the board's keys are taken now and after every rebuild; off: let go.
  void setLigado(bool on);
  bool ligado() const { return ligado_; }

 private:
  void tomar();
  void acionada(QKeyCombination tecla);
  void emUso(const QList<QKeyCombination>& teclas);

  board::TQuadroBotoes& quadro_;
  std::unique_ptr<hotkeys::GlobalHotkeys> teclas_;
  QPointer<QLabel> aviso_;
  bool ligado_ = false;
  QSet<int> avisadas_;  // keys already reported in use
};

}  // namespace sono::aovivo
