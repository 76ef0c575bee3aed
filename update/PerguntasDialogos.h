#pragma once
// The update run's questions and messages as message boxes over a window
// (the update window, or the main window for the start-up offer).

#include <QPointer>
#include <QWidget>

#include "update/PerguntasAtualizacao.h"

namespace sono::update {

class TPerguntasDialogos : public PerguntasAtualizacao {
 public:
  // `janela` may go before this object; the boxes then have no parent.
  // `titulo` captions the two questions.
  TPerguntasDialogos(QWidget* janela, const QString& titulo) : janela_(janela), titulo_(titulo) {}
  void setTitulo(const QString& titulo) { titulo_ = titulo; }

  void informar(const QString& texto) override;
  void relatarErro(const QString& texto) override;
  bool tentarNovamente(const QString& texto) override;
  QString informarCpfCnpj(const QString& texto) override;
  bool atualizarAgora(const QString& texto) override;

 private:
  QPointer<QWidget> janela_;
  QString titulo_;
};

}  // namespace sono::update
