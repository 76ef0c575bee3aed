#pragma once
// The update window: one update run, from the clean-up of an earlier run
// through the connectivity probe, the version check with the update
// server, the download of the package and its installation (extraction,
// mirror over the installation folder with backups, database script,
// report). A list of seven steps, a gauge and four value labels show how
// far the run has come; the messages come from the hidden labels of
// PanelIdioma, translated with the window.
//
// The HTTP transfers block their caller with the window still painting;
// the browser-control requests answer later through the event loop, also
// while a message box is open. Everything runs on the UI thread.

#include <QDateTime>
#include <atomic>
#include <functional>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "platform/firebird/FbScript.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PageFetcher.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/ImageList.h"
#include "update/Etapas.h"

class TDM;

class TFrmAtualizacao : public QDialog {
  Q_OBJECT
 public:
  // Largest package accepted (declared or received).
  static constexpr qint64 kMaxPacote = qint64(1) << 30;

  // `pastaPrograma`: the installation folder (the executable's folder).
  TFrmAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent = nullptr);
  ~TFrmAtualizacao() override;

  // Event handlers and operations, public so the window can be driven as
  // the toolkit and the network drive it.
  void FormCreate();
  void ConnectButtonClick();
  void VerificarVersao();
  // Reads the identifier and the version afresh; when the identifier is
  // blank, asks for the CPF/CNPJ and sends the identity request.
  void LerIdentificacao();
  void WebBrowser1NavigateComplete2(const sono::net::PageResult& resposta);
  void WebBrowserBuscaGUIDNavigateComplete2(const sono::net::PageResult& resposta);
  // Marks `etapa` under way and the one before it done; failed, marks it
  // and every later step failed.
  void MarcarEtapa(sono::update::Etapa etapa, bool falhou);
  // Every step done.
  void ConcluirEtapas();
  void ReiniciarEtapas();
  // `pasta` ends in a separator.
  void LimparPasta(const QString& pasta);
  static void ListarPastas(const QString& pasta, QStringList& lista);
  void IdHTTP1WorkBegin(qint64 tamanho);
  void IdHTTP1Work(qint64 recebidos);
  void IdHTTP1WorkEnd();
  void BDetalhesClick();
  void BFecharClick();
  void Timer1Timer();

  // The installation of the saved package.
  void InstalarAtualizacao();
  bool Descompactar();
  void SubstituirArquivos(const QString& pasta);
  void AtualizarBancoDados();
  void IBScriptExecuteError(const sono::fb::FbScriptError& erro, bool& ignorar);

  // The icon index an item of the step list shows (Imagens.h).
  int iconeEtapa(int etapa) const;
  const QString& pastaPrograma() const { return pasta_; }
  // The package folder with its real spelling (it may not exist yet).
  QString pastaPacote() const;
  // True once the window has closed itself (end of an installation) or
  // was closed; a run started before showing may end that way.
  bool encerrada() const { return encerrada_; }

  // The largest package this window accepts.
  qint64 LimitePacote = kMaxPacote;
  // Where a statement the database script skips is written (file, reason);
  // the application points it at the station's failure log.
  static inline std::function<void(const QString& arquivo, const QString& motivo)> RegistroFalhasScript;

  // Run state.
  bool Falhou = false;
  QString Resposta;
  QString G;
  QString V;

  // Components by their names.
  QFrame* Panel1;
  QLabel* Image1;
  QFrame* PanelEtapas;
  QListWidget* TreeView1;
  sono::widgets::TImageList* ImageList1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* LStatus;
  QLabel* LTamanho;
  QLabel* LBaixado;
  QLabel* LRestante;
  sono::widgets::TGauge* Gauge1;
  QPushButton* BDetalhes;
  QPushButton* ConnectButton;
  QPushButton* BFechar;
  sono::net::PageFetcher* WebBrowser1;
  sono::net::PageFetcher* WebBrowserBuscaGUID;
  sono::net::PageFetcher* WebBrowser2;
  sono::net::HttpClient* IdHTTP1;
  QTimer* Timer1;
  QFrame* PanelIdioma;
  QLabel* lblConectado;
  QLabel* lblErroNaoPossivelEfetuarAtualizacao;
  QLabel* lblNaoHaConexaoComInternet;
  QLabel* lblNaoHaAtualizacoesDisponiveis;
  QLabel* lblClienteSemPermissaoAtualizacoes;
  QLabel* lblNaoPossivelBaixarArquivoAtualizacao;
  QLabel* lblTaxaTransferencia;
  QLabel* lblTransferenciaCompleta;
  QLabel* lblNaoPossivelCompletarDownloadAtualizacoes;
  QLabel* lblPorFavorTenteNovamente;
  QLabel* lblDescompactando;
  QLabel* lblErroDescompactarArquivoAtualizacao;
  QLabel* lblNaoPossivelEfetuarAtualizacao;
  QLabel* lblNecessarioFecharSistemaDadidEzaroruzoTodosTerminais;
  QLabel* lblAtualizacaoCancelada;
  QLabel* lblAtualizacaoConcluidaSucesso;
  QLabel* lblReinicieSistemaParaAtualizacoesTenhamEfeito;
  QLabel* lblConcluido;
  QLabel* lblInformeCpfCnpj;
  QLabel* lblClienteNaoEncontrado;
  QLabel* lblPacoteNaoAutenticado;
  QLabel* lblAssinaturaNaoConfere;
  QLabel* lblVersaoNaoMaisNova;
  QLabel* lblSemEspacoDisco;
  QLabel* lblServidorNaoRespondeu;
  QLabel* lblConexaoInterrompida;
  QLabel* lblServidorRecusouPedido;
  QLabel* lblBancoNaoRespondeu;
  QLabel* lblArquivosRestaurados;

 protected:
  void done(int r) override;

 private:
  void montarJanela();
  // `etapa` may be one past the last step: all done.
  void marcarEtapas(int etapa, bool falhou);
  void montarPainelIdioma();
  QLabel* rotulo(const char* nome, const QString& texto);
  // A file of the package and where it goes.
  struct ArquivoPlano {
    QString origem;
    QString alvo;
    QString novo;  // the staged copy beside the target
    unsigned modo = 0644;
  };
  void planejar(const QString& pasta, QList<ArquivoPlano>& plano);
  // Runs `trabalho` off the UI thread and waits with the event loop going;
  // the gauge follows `fracao` (0 to 1, read on the UI thread) meanwhile.
  template <class T>
  T foraDaInterface(std::function<T()> trabalho, std::function<double()> fracao);
  void baixarPacote();
  bool pastaPacoteSegura(const QString& pasta) const;
  // Marks the download failed, tells `texto` and empties the package folder.
  void falharDownload(const QString& texto);
  // Why a transfer or the package's file failed, in the window's language.
  QString motivoRede(const sono::net::HttpResult& r) const;
  QString motivoArquivo(const QFileDevice& arquivo, const QString& pasta) const;
  // Whether the saved package may be installed; when not, the run has
  // failed with the reason told.
  bool autenticarPacote(const QUrl& endereco);
  QUrl url(const QString& caminho) const;
  void mensagem(const QString& texto) const;
  void relatarErro(const QString& texto) const;
  void encerrar();
  void liberarNavegadores();

  TDM& dm_;
  QString pasta_;
  QList<int> icones_;
  // Transfer in progress: expected size, rate (KB/s), start.
  qint64 total_ = 0;
  double taxa_ = 0;
  QElapsedTimer inicio_;
  bool emExecucao_ = false;
  bool fechando_ = false;
  bool encerrada_ = false;
};
