#pragma once
// The main window over a real database whose buttons play through the test
// sound server's default sink, with a clock the test sets.

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTime>
#include <memory>

#include "../board/BoardFixture.h"
#include "app/JanelaPrincipal.h"
#include "board/U_Sonopaine.h"
#include "support/audio/RecordedSink.h"
#include "support/audio/TestSoundServer.h"

namespace sono::test {

inline void manterMotorCarregado() { keepEmbeddedEngineLoaded(); }

// The terminal's settings and logs of the test user, not of whoever runs
// the test, and a remote trigger socket of this test's own (`nome`).
inline void terminalDoTeste(const char* nome) {
  QStandardPaths::setTestModeEnabled(true);
  qputenv("SONO_SERVIDOR_COMANDOS",
          QStringLiteral("sono-teste-%1-%2").arg(QLatin1String(nome)).arg(QCoreApplication::applicationPid()).toUtf8());
}

class Estudio {
 public:
  // The profile "Perfil" with `bs`, played on `dispositivo` (the device
  // number of the configuration row), with buttons of `tamanho` pixels.
  explicit Estudio(const QList<BotaoDemo>& bs, int dispositivo, int largura = 1000, int tamanho = 100) {
    f.addProfile("Perfil", tamanho, bs);
    {
      Peer peer(f.databasePath(), kEmbeddedOnly);
      peer.exec("UPDATE TB_CONFIGURACAO SET CFG_PLACASONOPAINE = " + QByteArray::number(dispositivo) +
                ", CFG_BUFFERSSONOPAINE = 10");
    }
    TDM& dm = f.start();
    w = app::criarJanelaPrincipal(dm, dm.folder());
    w->resize(largura, 600);
    w->show();
    QCoreApplication::processEvents();
    w->tocador()->horaCerta().setRelogio([this] { return hora; });
  }
  ~Estudio() { w.reset(); }

  board::TQuadroBotoes& q() const { return *w->quadro(); }
  widgets::TRSpeedButton* b(int i) const { return q().Botoes.value(i); }
  // What position i holds while its button sounds.
  widgets::TGauge* barra(int i) const { return q().Posicoes.value(i).barra; }
  TMMAudioFile* arquivo(int i) const { return q().Posicoes.value(i).arquivo; }
  TMMWaveOut* saida(int i) const { return q().Posicoes.value(i).saida; }
  bool ativo(int i) const { return barra(i) != nullptr; }
  bool tocando(int i) const {
    TMMWaveOut* s = saida(i);
    return s && s->isPlaying();
  }
  // No position holds a gauge, player or timer.
  bool ocioso() const {
    for (int i = 0; i < q().Botoes.size(); ++i)
      if (q().Posicoes[i].ativa()) return false;
    return true;
  }
  QString horas() const { return QDir(f.path()).filePath(QStringLiteral("Horas")); }

  BoardFixture f;
  std::unique_ptr<TFrmSonopaine> w;
  QTime hora{14, 5, 0};
};

inline BotaoDemo botao(const QByteArray& descricao, const QString& arquivo, const QByteArray& loop = "N",
                       const QByteArray& atalho = {}) {
  BotaoDemo b{descricao, arquivo.toLocal8Bit()};
  b.loop = loop;
  b.atalho = atalho;
  return b;
}

}  // namespace sono::test
