#pragma once
// A press's file, opened off the UI thread: it is probed, opened and its
// first frames decoded on a thread of its own, so that a file on a share
// that has stopped answering never holds up the board. A file that answers
// at once (a local one) is waited for briefly and starts within the press,
// as fast as before; one that does not answer within kLimiteMs is a failed
// press. The thread is then abandoned to the kernel: what it opens after
// that it frees itself, and it touches nothing that belongs to anyone else.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace sono::audio {
class Playhead;
}

namespace sono::playback {

class TAberturaArquivo : public QObject {
  Q_OBJECT
 public:
  // A file that has not answered by then cannot sound.
  static constexpr int kLimiteMs = 2500;
  // How long a press waits for its file before it returns: far more than a
  // local file takes, far less than anything an operator notices.
  static constexpr int kEsperaMs = 30;
  // The reason given for a file that did not answer in time.
  static inline const QString kSemResposta = QStringLiteral("arquivo não respondeu");

  // Starts opening `arquivo` (a local path) at once.
  explicit TAberturaArquivo(const QString& arquivo, QObject* parent = nullptr);
  // Opens the first of `candidatos` (names relative to `pasta`, looked up
  // without regard to letter case) that is there; the lookup happens on the
  // opening thread too. When none is, the last is the one that failed.
  TAberturaArquivo(const QString& pasta, const QStringList& candidatos, QObject* parent = nullptr);
  // An opening still under way is abandoned: its answer is discarded.
  ~TAberturaArquivo() override;

  // Waits on the calling (UI) thread up to `ms` for the answer. True when it
  // is there: then concluida() is not emitted.
  bool esperar(int ms);
  // The answer is there (or the bound has passed).
  bool concluida() const { return concluida_; }

  // The file opened (or tried); for candidates, as found on disk.
  QString arquivo() const { return arquivo_; }
  // Which of the candidates was there; -1 when none was (or no answer).
  int candidato() const { return candidato_; }
  // The opened file, ready to be adopted by a reader; null when it could
  // not be opened.
  std::shared_ptr<audio::Playhead> playhead() const { return playhead_; }
  // Why it could not be opened.
  QString motivo() const { return motivo_; }
  bool semResposta() const { return semResposta_; }

 signals:
  // The answer has come, or the bound has passed; once, on the UI thread,
  // from the event loop. Never after esperar() returned true.
  void pronta();

 private:
  struct Estado;
  // Runs on the opening thread: everything that touches the file.
  static void abrir(const std::shared_ptr<Estado>& estado, QString arquivo, const QString& pasta,
                    const QStringList& candidatos);
  void iniciar(const QString& pasta, const QStringList& candidatos);
  // UI thread: the answer is taken from the shared state; false when it has
  // not come yet.
  bool receber();
  void terminar();

  QString arquivo_;
  std::shared_ptr<Estado> estado_;
  QTimer limite_;
  bool concluida_ = false;
  bool semResposta_ = false;
  int candidato_ = -1;
  std::shared_ptr<audio::Playhead> playhead_;
  QString motivo_;
};

}  // namespace sono::playback
