#pragma once
// The as-run log: every start and every end of a board button on air, one
// line each, in a file of its own per day (Sonopaine-exibicao-AAAA-MM-DD.csv)
// that stations hand to their rights society. The lines are handed to a
// line writer, which writes and syncs each in order off the UI thread and
// keeps a line that cannot be written until it can. Columns:
// data_hora;evento;terminal;perfil;botao;arquivo;duracao;termino.

#include <QDate>
#include <QString>
#include <QStringList>

#include <QPointer>

#include "platform/files/EscritorLinhas.h"
#include "playback/Exibicao.h"

namespace sono::aovivo {

class TRegistroExibicao {
 public:
  // Files go into `pasta`, written by `escritor`; lines `pasta` still
  // cannot take when the program closes go into `pastaReserva`. `terminal`
  // names this computer.
  TRegistroExibicao(const QString& pasta, const QString& pastaReserva, const QString& terminal,
                    files::TEscritorLinhas* escritor);

  void setPasta(const QString& pasta) { pasta_ = pasta; }
  const QString& pasta() const { return pasta_; }

  // Hands the line over (it is written later, in order); false when there
  // is no folder or no writer to take it.
  bool escrever(const playback::TEventoExibicao& e);
  files::TEscritorLinhas* escritor() const { return escritor_; }

  // The file of the day `dia` in `pasta`.
  static QString arquivoDoDia(const QString& pasta, const QDate& dia);
  static QStringList cabecalho();
  // The fields of one line: time to the millisecond, "inicio" or "fim",
  // terminal, profile, button, file, and for an end how long it sounded
  // (hh:mm:ss.zzz) and how it ended (see playback::CodigoTermino).
  static QStringList campos(const playback::TEventoExibicao& e, const QString& terminal);

 private:
  QString pasta_;
  QString pastaReserva_;
  QString terminal_;
  QPointer<files::TEscritorLinhas> escritor_;
};

}  // namespace sono::aovivo
