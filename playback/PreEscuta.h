#pragma once
// Pre-listen: a button's file played on another output device (the
// operator's headphones) to hear it before it airs. It is not a board
// position: no gauge, no sequence mark, no fade and nothing in the as-run
// log. One file at a time; asked for the file that sounds, it stops.
// UI thread only.

#include <QObject>
#include <QPointer>
#include <QString>

class TMMAudioFile;
class TMMWaveOut;

namespace sono::playback {

class TAberturaArquivo;
class TMedidorLoudness;

class TPreEscuta : public QObject {
  Q_OBJECT
 public:
  // No device chosen: pre-listen is unavailable (the board's own device
  // would put it on air).
  static constexpr int kNenhuma = -2;

  explicit TPreEscuta(QObject* parent = nullptr);
  ~TPreEscuta() override;

  // −1 the system's default output, 0 … n−1 a device, kNenhuma none. Read
  // at each start.
  void setPlaca(int placa) { placa_ = placa; }
  int placa() const { return placa_; }
  void setBuffers(int buffers) { buffers_ = buffers; }
  bool disponivel() const { return placa_ >= -1; }
  // Pre-listen sounds as the file will on air: at its gain under the
  // terminal's loudness target, following a measure that comes later.
  void setMedidor(TMedidorLoudness* medidor);

  // Plays `alvo` (a button's play target as the board keeps it); when
  // `alvo` is what sounds now, stops it instead. False when nothing was
  // started: no device chosen, a time announcement, a missing file, not
  // audio, a device that cannot be opened (the reason in `motivo`). A file
  // that does not answer at once is waited for off the UI thread: true
  // then, and mudou() tells whether it started.
  bool Alternar(const QString& alvo, QString* motivo = nullptr);
  // Stops at once.
  void Parar();
  bool tocando() const;
  // Its file is still being opened (it sounds as soon as it has been).
  bool abrindo() const;
  // The play target that sounds; empty when none.
  QString alvo() const { return tocando() ? alvo_ : QString(); }

 signals:
  // Started or stopped (also at the file's own end).
  void mudou();

 private:
  void soltar();
  // The file of the last Alternar has answered: it starts, or all is let go.
  bool Iniciar(TAberturaArquivo* abertura, QString* motivo);

  void AplicarGanho();

  QPointer<TMedidorLoudness> medidor_;
  int placa_ = kNenhuma;
  int buffers_ = 0;
  QString alvo_;
  QPointer<TMMAudioFile> leitor_;
  QPointer<TMMWaveOut> saida_;
  QPointer<TAberturaArquivo> abertura_;
};

}  // namespace sono::playback
