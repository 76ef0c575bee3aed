/*
 * Builds the recording names for the time announcement and tracks its two parts. ParteDevida hands
 * out the hour part and records the time asked. HoraEscolhida owes the minute to the output unless
 * a combined recording was found. The next ParteDevida returns that minute and clears the mark.
 */
#include "playback/HoraCerta.h"

#include "platform/audio/WaveOut.h"

namespace sono::playback {

QString TextoHora(const QTime& hora) {
  // An invalid time reads as midnight, so the fixed offsets of hh and mm in GravacoesHora hold.
  const QTime h = hora.isValid() ? hora : QTime(0, 0);
  return QString::asprintf("%02d:%02d:%02d", h.hour(), h.minute(), h.second());
}

TGravacoesHora GravacoesHora(const QTime& hora) {
  const QString texto = TextoHora(hora);
  // Example: 09:05:30 gives Horas\H09M05.wav, Horas\H09.wav and Horas\M05.wav, each followed by
  // its .mp3.
  const QString hh = texto.mid(0, 2), mm = texto.mid(3, 2);
  TGravacoesHora g;
  for (const char* ext : {".wav", ".mp3"}) {
    g.combinada << QStringLiteral("Horas\\H") + hh + QLatin1Char('M') + mm + QLatin1String(ext);
    g.hora << QStringLiteral("Horas\\H") + hh + QLatin1String(ext);
    g.minuto << QStringLiteral("Horas\\M") + mm + QLatin1String(ext);
  }
  return g;
}

THoraCerta::THoraCerta(const QString& pastaPrograma, std::function<void()> aoMudar)
    : pasta_(pastaPrograma), aoMudar_(std::move(aoMudar)) {}

void THoraCerta::setMinutoPendente(bool on) {
  minutoPendente_ = on;
  if (aoMudar_) aoMudar_();
}

bool THoraCerta::minutoPendenteDe(const QObject* saida) const {
  return minutoPendente_ && saida && saidaMinuto_ == saida;
}

void THoraCerta::esquecerMinuto() {
  saidaMinuto_ = nullptr;
  setMinutoPendente(false);
}

QStringList THoraCerta::ParteDevida() {
  if (!minutoPendente_) {
    horaPedida_ = agora();
    const TGravacoesHora g = GravacoesHora(horaPedida_);
    // Combined names come first, so a candidate index below combinada's size means a combined
    // recording; HoraEscolhida relies on that.
    return g.combinada + g.hora;
  }
  esquecerMinuto();
  return GravacoesHora(horaPedida_).minuto;
}

void THoraCerta::HoraEscolhida(TMMWaveOut* saida, int candidato) {
  // A combined recording said hour and minute together, so nothing more is owed.
  if (candidato >= 0 && candidato < GravacoesHora(horaPedida_).combinada.size()) return;
  saidaMinuto_ = saida;
  setMinutoPendente(true);
}

}  // namespace sono::playback
