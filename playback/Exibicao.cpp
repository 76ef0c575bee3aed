/*
 * Maps each way a button's airing ended to the fixed lowercase code written to the as-run log; a
 * value outside the enumerators is logged as a normal end.
 */
#include "playback/Exibicao.h"

namespace sono::playback {

QString CodigoTermino(TTermino t) {
  switch (t) {
    case TTermino::Fim:
      return QStringLiteral("fim");
    case TTermino::Esmaecido:
      return QStringLiteral("esmaecido");
    case TTermino::PararTudo:
      return QStringLiteral("parar_tudo");
    case TTermino::Reconstrucao:
      return QStringLiteral("reconstrucao");
    case TTermino::Encerramento:
      return QStringLiteral("encerramento");
    case TTermino::SemSaida:
      return QStringLiteral("sem_saida");
  }
  return QStringLiteral("fim");
}

}  // namespace sono::playback
