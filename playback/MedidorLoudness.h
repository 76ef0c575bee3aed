#pragma once
// The loudness of the files the board plays, measured on a thread of its
// own at the lowest priority (a press never waits for it), and kept by
// path, size and modification time: a file changed on disk is measured
// again, one unchanged never is. What is known survives the program in a
// small file of the user's cache folder.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/audio/LoudnessMeter.h"

namespace sono::playback {

class TMedidorLoudness : public QObject {
  Q_OBJECT
 public:
  // `arquivoCache`: where what is known is kept between runs (empty: kept
  // in memory only).
  explicit TMedidorLoudness(const QString& arquivoCache = ArquivoCachePadrao(), QObject* parent = nullptr);
  // The thread is told to stop; one stuck on a share that does not answer
  // is left to end by itself (it owns what it touches).
  ~TMedidorLoudness() override;

  static QString ArquivoCachePadrao();

  // UI thread. Looks at `arquivos` (local paths) in their order and
  // measures those not known as they are on disk now. What still waited
  // from an earlier call is dropped.
  void Medir(const QStringList& arquivos);
  // Looks at `arquivo` before anything else waiting.
  void MedirPrimeiro(const QString& arquivo);
  // What was measured of `arquivo` (as it was then); none while not known.
  std::optional<audio::Loudness> medida(const QString& arquivo) const;
  // Why the last measuring of `arquivo` failed; empty when it did not.
  QString falha(const QString& arquivo) const { return falhas_.value(arquivo); }

  // The terminal's loudness target in LUFS; none: off.
  void setAlvo(std::optional<double> alvo);
  std::optional<double> alvo() const { return alvo_; }
  // The gain `arquivo` plays at now: none without a target or a measure.
  std::optional<double> ganhoDb(const QString& arquivo) const;

  // Files wait or are being measured.
  bool ocupado() const;

 signals:
  // `arquivo` has been measured (or its measuring failed). UI thread.
  void medido(const QString& arquivo);
  // The target has changed.
  void alvoMudou();

 private:
  struct Estado;
  void coletar();

  std::shared_ptr<Estado> estado_;
  QTimer coleta_;
  QHash<QString, audio::Loudness> medidas_;
  QHash<QString, QString> falhas_;
  std::optional<double> alvo_;
};

}  // namespace sono::playback
