#pragma once
// The as-run log: every start and every end of a board button on air, one
// line each, in a file of its own per day (Sonopaine-exibicao-AAAA-MM-DD.csv)
// that stations hand to their rights society. Each line is written through
// at once (a crash loses nothing), on the UI thread. Columns:
// data_hora;evento;terminal;perfil;botao;arquivo;duracao;termino.

#include <QDate>
#include <QString>
#include <QStringList>

#include "playback/Exibicao.h"

namespace sono::app {

class TRegistroExibicao {
 public:
  // Files go into `pasta`, or into `pastaReserva` while `pasta` cannot be
  // written; `terminal` names this computer.
  TRegistroExibicao(const QString& pasta, const QString& pastaReserva, const QString& terminal);

  void setPasta(const QString& pasta) { pasta_ = pasta; }
  const QString& pasta() const { return pasta_; }

  // False when the line could be written nowhere.
  bool escrever(const playback::TEventoExibicao& e);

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
  bool avisado_ = false;
};

}  // namespace sono::app
