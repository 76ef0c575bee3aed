#pragma once
// What an update run asks the operator and what it tells him. The run
// itself knows no window: whoever drives it hands it one of these (the
// update window's asks with message boxes; a test answers in place of the
// operator).

#include <QString>

namespace sono::update {

class PerguntasAtualizacao {
 public:
  virtual ~PerguntasAtualizacao() = default;

  // A message of the run; the run goes on once it has been seen.
  virtual void informar(const QString& texto) = 0;
  // An error in the words of the part that raised it (the database's).
  virtual void relatarErro(const QString& texto) = 0;
  // A file of the installation is in use: true to try again, false to
  // cancel the installation (the default answer).
  virtual bool tentarNovamente(const QString& texto) = 0;
  // The CPF/CNPJ the server identifies the station by; empty when the
  // operator gives none (the request is still sent).
  virtual QString informarCpfCnpj(const QString& texto) = 0;
  // The start-up offer: true to update now. No is the default answer, so a
  // key the operator meant for the board starts nothing.
  virtual bool atualizarAgora(const QString& texto) = 0;
};

}  // namespace sono::update
