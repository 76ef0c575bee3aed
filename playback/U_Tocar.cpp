#include "playback/U_Tocar.h"

#include <QFileInfo>
#include <exception>

#include "platform/audio/AudioFile.h"
#include "platform/audio/WaveOut.h"

namespace {

void dizer(QString* motivo, const QString& texto) {
  if (motivo) *motivo = texto;
}

}  // namespace

bool CarregarArquivo(const QString& arquivo, TMMAudioFile* leitor, QString* motivo) {
  if (!leitor) return false;
  try {
    leitor->setFileName(QString());
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) {
      dizer(motivo, QStringLiteral("arquivo não encontrado"));
      return false;
    }
    leitor->setFileName(arquivo);
    return true;
  } catch (const std::exception& e) {
    dizer(motivo, QString::fromUtf8(e.what()));
    return false;
  }
}

bool IniciarSaida(TMMWaveOut* saida, QString* motivo) {
  if (!saida) return false;
  try {
    saida->start();
    return true;
  } catch (const std::exception& e) {
    // Playback never shows a message: a file that cannot sound is silent.
    // A start that fails leaves the output stopped; it is not stopped
    // again here, because the stop notification of a start that found no
    // audio may already have started the output anew (the minute part of
    // a time announcement after an empty hour recording).
    dizer(motivo, QString::fromUtf8(e.what()));
    return false;
  }
}

bool TocarArquivo(const QString& arquivo, TMMAudioFile* leitor, TMMWaveOut* saida, QString* motivo) {
  if (!leitor || !saida) return false;
  if (!CarregarArquivo(arquivo, leitor, motivo)) return false;
  return IniciarSaida(saida, motivo);
}
