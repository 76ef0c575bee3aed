#pragma once
// One update run, without a window: the clean-up of an earlier run, the
// connectivity probe, the version check with the update server, the
// download of the package, its authentication and its installation
// (extraction, mirror over the installation folder, database script,
// report). It tells how far it has come by its signals, and asks the
// operator through the PerguntasAtualizacao it is given; the update window
// draws it, a test drives it directly.
//
// The HTTP transfers block their caller with the event loop going; the
// version query, the identity request and the installation report answer
// later through the event loop. Everything runs on the UI thread except
// the installation's long parts (see TInstalacaoPacote).

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>
#include <array>
#include <memory>

#include "update/Etapas.h"
#include "update/PerguntasAtualizacao.h"
#include "update/TextosAtualizacao.h"

class QFileDevice;
class TDM;

namespace sono::net {
class HttpClient;
class PageFetcher;
struct HttpResult;
struct PageResult;
}  // namespace sono::net

namespace sono::update {

class TInstalacaoPacote;
struct Identificacao;

class TExecucaoAtualizacao : public QObject {
  Q_OBJECT
 public:
  // Largest package accepted (declared or received).
  static constexpr qint64 kMaxPacote = qint64(1) << 30;

  // `pastaPrograma`: the installation folder (the executable's folder).
  // `perguntas` is kept as long as a request of the run may still answer
  // (the identity request outlives the run).
  TExecucaoAtualizacao(TDM& dm, const QString& pastaPrograma, std::shared_ptr<PerguntasAtualizacao> perguntas,
                       QObject* parent = nullptr);
  ~TExecucaoAtualizacao() override;

  // The texts the next messages use (the window's translated labels).
  void setTextos(const TextosAtualizacao& textos);
  const TextosAtualizacao& textos() const { return *textos_; }

  // Starts a run (nothing while one is under way). Returns once the
  // version query has been sent, or at a failure of the probe; its answer
  // goes on through the event loop to the download and the installation.
  void iniciar();
  // Ends the run at once: a transfer or installation in progress is
  // dropped without a word, the installation as before.
  void cancelar();
  // A download that stopped moving: failed, told, the package folder
  // emptied.
  void downloadParado();
  // Installs the package already saved in the package folder, as offered
  // by the server under `nomeServidor` (the run calls it after the
  // download and its authentication).
  void instalar(const QString& nomeServidor);

  // The run's state.
  bool emExecucao() const { return emExecucao_; }
  // The current run failed or was cancelled (cleared when one starts).
  bool falhou() const { return falhou_; }
  // An installation has run to its end (done or failed), or the run was
  // cancelled: nothing more comes of this object's run.
  bool encerrada() const { return encerrada_; }
  // The icon a step shows (widgets::imagemEtapa).
  IconeEtapa icone(Etapa e) const { return icones_[static_cast<std::size_t>(indice(e))]; }
  // The version-query answer, and the identity last read (G and V).
  const QString& resposta() const { return resposta_; }
  const QString& guid() const { return guid_; }
  const QString& versao() const { return versao_; }

  const QString& pastaPrograma() const { return pasta_; }
  // The package folder with its real spelling (it may not exist yet).
  QString pastaPacote() const;
  // The client every transfer of the run goes through.
  net::HttpClient* http() const { return http_; }

  // The largest package this run accepts.
  qint64 LimitePacote = kMaxPacote;

 signals:
  // A step's icon changed.
  void etapa(sono::update::Etapa etapa, sono::update::IconeEtapa icone);
  // The status line's text (empty: cleared).
  void status(const QString& texto);
  // A transfer begins, with its expected size (0: not known).
  void transferenciaIniciada(qint64 total);
  // A transfer's progress.
  void transferencia(qint64 recebidos, qint64 total);
  // A transfer ended.
  void transferenciaTerminada();
  // How far the installation's current part has come, 0 to 1.
  void progresso(double fracao);
  // A step failed or a run starts: the progress display goes blank.
  void mostradorLimpo();
  // Whether a run may be started now.
  void inicioHabilitado(bool habilitado);
  // The archive is being read (a busy cursor's time).
  void ocupado(bool ocupado);
  // The installation ended: installed, or not (the reason told).
  void terminada(bool instalada);

 private:
  void verificarVersao();
  void lerIdentificacao();
  void lerIdentificacao(const Identificacao& id);
  void reler();
  void respostaVersao(const net::PageResult& r);
  void respostaIdentificacao(const net::PageResult& r);
  void marcar(int etapa, bool falhou);
  void marcarEtapa(Etapa e, bool falhou) { marcar(indice(e), falhou); }
  void reiniciarEtapas();
  void definirIcone(int i, IconeEtapa icone);
  void baixarPacote();
  void falharDownload(const QString& texto);
  QString motivoRede(const net::HttpResult& r) const;
  QString motivoArquivo(const QFileDevice& arquivo, const QString& pasta) const;
  bool autenticarPacote(const QUrl& endereco);
  QUrl url(const QString& caminho) const;
  void informar(const QString& texto) const { perguntas_->informar(texto); }
  void inicioTransferencia(qint64 total);
  void andamentoTransferencia(qint64 recebidos);
  void fimTransferencia();
  void liberarPedidos();

  TDM& dm_;
  QString pasta_;
  std::shared_ptr<PerguntasAtualizacao> perguntas_;
  std::shared_ptr<TextosAtualizacao> textos_;
  net::PageFetcher* pedidoVersao_;
  net::PageFetcher* identidade_;
  net::PageFetcher* relatorio_;
  net::HttpClient* http_;
  TInstalacaoPacote* instalacao_ = nullptr;
  std::array<IconeEtapa, kEtapas> icones_{};
  QString resposta_;
  QString guid_;
  QString versao_;
  bool falhou_ = false;
  bool emExecucao_ = false;
  bool fechando_ = false;
  bool encerrada_ = false;
  // Transfer in progress: expected size, rate (KB/s), start.
  qint64 total_ = 0;
  double taxa_ = 0;
  QElapsedTimer inicio_;
};

}  // namespace sono::update
