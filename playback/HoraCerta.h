#pragma once
// The time announcement: a board button whose description is "HORA CERTA"
// speaks the time from the recordings of the installation's Horas folder,
// either one recording of hour and minute together or an hour recording
// followed, when it has ended, by a minute recording on the same output.

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

class TMMWaveOut;

namespace sono::playback {

// The time as hh:mm:ss on a 24-hour clock, whatever the system's time
// format: the recording names are read from fixed places of this text.
QString TextoHora(const QTime& hora);

// The names to try for each part of the announcement at `hora`, in their
// order of trial, relative to the installation folder.
struct TGravacoesHora {
  QStringList combinada;  // Horas\HhhMmm.wav, then .mp3
  QStringList hora;       // Horas\Hhh.wav, then .mp3
  QStringList minuto;     // Horas\Mmm.wav, then .mp3
};
TGravacoesHora GravacoesHora(const QTime& hora);

class THoraCerta {
 public:
  using Relogio = std::function<QTime()>;

  // `pastaPrograma` holds the Horas folder; `aoMudar` is called whenever
  // MinutoPendente is set or cleared.
  THoraCerta(const QString& pastaPrograma, std::function<void()> aoMudar = {});

  void setRelogio(Relogio r) { relogio_ = std::move(r); }
  QTime agora() const { return relogio_ ? relogio_() : QTime::currentTime(); }

  // The recordings to try, in order, for the part of the announcement
  // that is due: the hour part (the combined recording, then the hour
  // alone) when no minute is pending, else the minute part, whose pending
  // mark is cleared here: a minute recording that ends inside its own start
  // must not be answered with another minute part. Opening them is the
  // caller's, off the UI thread.
  QStringList ParteDevida();
  // The hour part's answer: `candidato` is the index in ParteDevida's list
  // of the recording found, -1 for none. Unless it was a combined one, the
  // minute is now owed to `saida` (before its start: a recording without
  // audio ends inside it, and that end speaks the minute).
  void HoraEscolhida(TMMWaveOut* saida, int candidato);

  QString pasta() const { return pasta_; }

  // Whether the end of `saida` is owed a minute recording. The minute
  // belongs to the output that said the hour, so the end of any other
  // button never speaks it.
  bool minutoPendenteDe(const QObject* saida) const;
  // Drops a pending minute (its output is gone).
  void esquecerMinuto();
  // MinutoPendente: an hour part has been started and its minute part is
  // still to come.
  bool minutoPendente() const { return minutoPendente_; }

 private:
  void setMinutoPendente(bool on);

  QString pasta_;
  std::function<void()> aoMudar_;
  bool minutoPendente_ = false;
  Relogio relogio_;
  QPointer<TMMWaveOut> saidaMinuto_;
  // The minute of the press: the minute said belongs to the hour said,
  // even when the hour recording ends in the next minute.
  QTime horaPedida_;
};

}  // namespace sono::playback
