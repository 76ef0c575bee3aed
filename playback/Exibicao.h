#pragma once
// What the station's as-run log is told of each board button that airs:
// its start, and its end with how long it sounded and how it ended.

#include <QDateTime>
#include <QString>
#include <optional>

namespace sono::playback {

// How a button's airing ended.
enum class TTermino {
  Fim,           // the file (or the announcement) played to its end
  Esmaecido,     // the operator pressed it again: faded out
  PararTudo,     // "Parar tudo"
  Reconstrucao,  // the board was rebuilt under it
  Encerramento,  // the program was closed
  SemSaida,      // the sound device went away under it
};

// The code written for an ending: "fim", "esmaecido", "parar_tudo",
// "reconstrucao", "encerramento", "sem_saida".
QString CodigoTermino(TTermino t);

struct TEventoExibicao {
  bool inicio = true;                // a start; else an end
  QDateTime quando;                  // when it happened, to the millisecond
  QString perfil;                    // the profile of the board it aired from
  QString botao;                     // BT_DESCRICAO
  QString arquivo;                   // the play target: the file, or "HORA CERTA"
  qint64 duracaoMs = 0;              // an end: how long it sounded
  TTermino termino = TTermino::Fim;  // an end: how
  QString terminal;                  // who pressed it when not this computer's operator
  std::optional<double> ganhoDb;     // the loudness gain it played at then; none: unity (no target, not measured)
};

}  // namespace sono::playback
