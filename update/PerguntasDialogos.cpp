/*
 * Implements the update run's questions and messages as modal dialogs over janela_, captioned by
 * titulo_. Each answer comes back as a bool or a string.
 */
#include "update/PerguntasDialogos.h"

#include "platform/widgets/Dialogs.h"

namespace sono::update {

void TPerguntasDialogos::informar(const QString& texto) { dialogs::showMessage(texto); }

void TPerguntasDialogos::relatarErro(const QString& texto) {
  // Unlike the two questions, the error box has no caption and no parent window.
  dialogs::ask({dialogs::Kind::Error, {}, texto, dialogs::Ok, {}, {}});
}

bool TPerguntasDialogos::tentarNovamente(const QString& texto) {
  dialogs::Request q;
  q.kind = dialogs::Kind::Confirmation;
  q.caption = titulo_;
  q.text = texto;
  q.buttons = dialogs::Retry | dialogs::Cancel;
  // A stray key press picks Cancel rather than Retry.
  q.defaultButton = dialogs::Cancel;
  return dialogs::ask(q, janela_).button == dialogs::Retry;
}

QString TPerguntasDialogos::informarCpfCnpj(const QString& texto) {
  QString id;
  // The caption is fixed here, not titulo_; id starts empty, and what returns is whatever the
  // query leaves in it.
  dialogs::inputQuery(QStringLiteral("Kyrel Ressonia"), texto, id);
  return id;
}

bool TPerguntasDialogos::atualizarAgora(const QString& texto) {
  dialogs::Request pergunta;
  pergunta.kind = dialogs::Kind::Confirmation;
  pergunta.caption = titulo_;
  pergunta.text = texto;
  pergunta.buttons = dialogs::Yes | dialogs::No;
  pergunta.defaultButton = dialogs::No;
  return dialogs::ask(pergunta, janela_).button == dialogs::Yes;
}

}  // namespace sono::update
